/*
 * Checks what the log stores against what it prints and against its index of line starts. Both
 * tests use the log that Log::Get() returns and clear it first, because they count lines and
 * offsets from an empty text.
 */
#include "nimbar/core/Log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace {

// The stamp is the locale's time between brackets, e.g. "[14:03:27]".
size_t StampLength(const std::string& text) { return text.find(']') + 1; }

} // namespace

TEST(Log, StampsStoresAndIndexesEveryLine) {
    Log& log = Log::Get();
    log.Clear();

    log.Print("%s", "");
    EXPECT_EQ(log.GetText(), "") << "an empty message stores nothing";
    EXPECT_EQ(log.GetLineOffsets(), std::vector<int>{0});

    testing::internal::CaptureStdout();
    // One call with two lines gets one stamp, in front of the first line only.
    log.Print("a\nb\n");
    log.Print("[Shader] %s\n", "img%20name.png");
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::string text = log.GetText();
    EXPECT_EQ(printed, text) << "printed exactly as stored";
    const size_t stamp = StampLength(text);
    EXPECT_TRUE(std::regex_match(text.substr(0, stamp), std::regex(R"(\[.+\])")));
    EXPECT_EQ(text.substr(stamp, 4), "a\nb\n") << "the message follows the stamp directly";

    const int s = static_cast<int>(stamp);
    const std::vector<int> offsets = log.GetLineOffsets();
    ASSERT_EQ(offsets.size(), 4u);
    // With a stamp of s characters, "a\n" ends at s + 2 and "b\n" at s + 4. The text ends in a
    // newline, so the last offset is the text's size: the start of a line still empty.
    EXPECT_EQ(offsets[1], s + 2);
    EXPECT_EQ(offsets[2], s + 4);
    EXPECT_NE(text.find("[Shader] img%20name.png\n"), std::string::npos) << "a % in an argument prints unchanged";
    EXPECT_EQ(offsets[3], static_cast<int>(text.size()));
}

TEST(Log, LinesOfTwoThreadsNeverInterleave) {
    Log& log = Log::Get();
    log.Clear();
    testing::internal::CaptureStdout();
    auto writer = [&log](char c) {
        const std::string body(200, c);
        for (int i = 0; i < 50; ++i) log.Print("%s\n", body.c_str());
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    testing::internal::GetCapturedStdout();

    const std::string text = log.GetText();
    // A match needs a stamp, 200 equal letters and the newline in one piece. Output mixed from
    // both threads would not match, and the count would fall below 2 * 50 = 100.
    const std::regex whole(R"(\[[^\]]+\](a{200}|b{200})\n)");
    int lines = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), whole), end; it != end; ++it) ++lines;
    EXPECT_EQ(lines, 100);
    // One offset for each of the 100 lines, plus one for the empty line after the last newline.
    EXPECT_EQ(log.GetLineOffsets().size(), 101u);
}
