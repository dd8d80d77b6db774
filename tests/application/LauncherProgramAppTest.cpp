// The launcher of the production program as a viewer sees it: its window
// photographed before START DEMO is pressed, the start it composes, and the
// line it keeps for the next start in the folder.
#include "support/EditorThemeColors.h"
#include "support/Picture.h"
#include "support/ProgramRun.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Rgb = Picture::Rgb;

// More of the theme's colours as the launcher's 8-bit window shows them.
constexpr Rgb kCheckMark{71, 143, 255};
constexpr Rgb kHeadingGreen{0, 255, 0};

ProgramRun LauncherRun(const char* arguments) {
    ProgramRun run;
    run.folder = "launcher";
    run.arguments = arguments;
    run.archive = ProductionArchivePath();
    run.ownDisplay = true; // for the Escape key
    run.escape = EscapePress::oncePlaying;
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
    // The production plays two minutes after loading; the key ends it well before.
    const int played = PlayedSeconds(started.output);
    EXPECT_TRUE(played >= 0 && played < 50) << "ended by the key after " << played << " s\n" << started.output;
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
