// The launcher of the production program as a viewer sees it: its window
// photographed before START DEMO is pressed, the start it composes, and the
// line it keeps for the next start in the folder.
#include "platform/ImageDecoder.h"
#include "support/ProgramRun.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Rgb = std::array<int, 3>;

// The theme's colours as the launcher's 8-bit window shows them.
constexpr Rgb kWindowBg{28, 38, 43};
constexpr Rgb kFrameBg{51, 64, 74};
constexpr Rgb kCheckMark{71, 143, 255};
constexpr Rgb kHeadingGreen{0, 255, 0};

struct Picture {
    platform::DecodedImage image;

    Rgb At(int x, int y) const {
        const uint8_t* p = image.pixels.get() + (static_cast<size_t>(y) * image.width + x) * 4;
        return {p[0], p[1], p[2]};
    }
    // The rectangle holding every pixel within two levels of `colour`, and their count.
    struct Area {
        int count = 0;
        int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    };
    Area Find(const Rgb& colour) const {
        Area area;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const Rgb got = At(x, y);
                if (std::abs(got[0] - colour[0]) > 2 || std::abs(got[1] - colour[1]) > 2 ||
                    std::abs(got[2] - colour[2]) > 2)
                    continue;
                ++area.count;
                area.minX = std::min(area.minX, x);
                area.minY = std::min(area.minY, y);
                area.maxX = std::max(area.maxX, x);
                area.maxY = std::max(area.maxY, y);
            }
        return area;
    }
};

Picture ReadPicture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return {platform::DecodeImageRgba8(bytes.data(), static_cast<int>(bytes.size()), false)};
}

ProgramRun LauncherRun(const char* arguments) {
    ProgramRun run;
    run.folder = "launcher";
    run.arguments = arguments;
    run.archive = BinaryDir() + "/Veltrions-Tesmar.sts";
    run.ownDisplay = true; // for the Escape key
    run.pressEscape = true;
    return run;
}

} // namespace

TEST(LauncherProgram, ShowsTheThemedChoicesStartsTheirSizeAndKeepsThemForTheNextStart) {
    const std::string shot = TestBinaryDir() + "/LauncherWindow.png";
    std::remove(shot.c_str());
    ProgramRun first = LauncherRun("-win -size640x480");
    first.launcherShot = shot;
    const ProcessResult started = RunProgram(first);
    EXPECT_EQ(started.exitCode, 0) << "Escape ends the play\n" << started.output;
    EXPECT_TRUE(HasLogLine(started.output, "\\[Framebuffer\\] create Default 640x480\n")) << started.output;
    // The production plays a minute after loading; the key ends it well before
    // (the launcher and the loading take long under the sanitizers).
    EXPECT_LT(LoggedSeconds(started.output), 50) << "ended by the key\n" << started.output;
    std::ifstream stored(ProgramFolder("launcher") / "LauncherConfig.json");
    const std::string text((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\" -win -size640x480\""), std::string::npos) << text;

    const Picture picture = ReadPicture(shot);
    ASSERT_TRUE(picture.image.pixels) << shot;
    EXPECT_EQ(picture.image.width, 500);
    EXPECT_EQ(picture.image.height, 256);
    const int pixels = 500 * 256;
    EXPECT_GT(picture.Find(kWindowBg).count, pixels / 2) << "mostly the window's background";
    EXPECT_GT(picture.Find(kFrameBg).count, pixels / 20) << "the boxes and lists";
    const Picture::Area green = picture.Find(kHeadingGreen);
    EXPECT_GT(green.count, 20) << "the \"Render Options\" heading";
    EXPECT_LT(green.maxY, 45);
    const Picture::Area check = picture.Find(kCheckMark);
    EXPECT_GT(check.count, 10) << "VSync ticked";
    EXPECT_GT(check.minY, 84) << "in the second box only: -win unticks full screen";

    ProgramRun next = LauncherRun("");
    next.fresh = false;
    const ProcessResult again = RunProgram(next);
    EXPECT_EQ(again.exitCode, 0) << again.output;
    EXPECT_TRUE(HasLogLine(again.output, "\\[Framebuffer\\] create Default 640x480\n")) << again.output;
}
