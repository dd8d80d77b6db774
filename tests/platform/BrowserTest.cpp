/*
 * Checks that an address is opened by starting the `xdg-open` that PATH leads to, and that an
 * empty PATH makes the call return false. A script in a temporary folder plays the opener and
 * records its argument in a file, which the test then waits for and compares with the address.
 */
#include "platform/Browser.h"

#include "support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder holding an `xdg-open` that writes its argument to "opened" beside it.
struct FakeOpener {
    FakeOpener() {
        std::filesystem::create_directories(folder);
        const std::filesystem::path script = folder / "xdg-open";
        // Written under another name and then renamed, so the waiting test cannot see "opened"
        // half filled. `mv` is called by its full path because PATH holds only this folder.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << (folder / "opening").string()
                              << "'\n/bin/mv '" << (folder / "opening").string() << "' '" << Opened().string()
                              << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    ~FakeOpener() { std::filesystem::remove_all(folder); }

    std::filesystem::path Opened() const { return folder / "opened"; }

    std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("fake-opener-" + std::to_string(getpid()));
};

} // namespace

TEST(Browser, StartsXdgOpenFromThePathWithTheAddress) {
    FakeOpener opener;
    ScopedEnvironment path("PATH", opener.folder.c_str());
    // The `&` and the space would split the address if a shell read it unquoted.
    EXPECT_TRUE(platform::OpenInBrowser("https://example.org/a?b=1&c=two words"));
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(opener.Opened()); }));
    std::ifstream opened(opener.Opened());
    std::string address;
    std::getline(opened, address);
    EXPECT_EQ(address, "https://example.org/a?b=1&c=two words");
}

TEST(Browser, ReportsThatNothingStartedWhenThePathHasNoOpener) {
    ScopedEnvironment path("PATH", "");
    EXPECT_FALSE(platform::OpenInBrowser("https://example.org/"));
}
