// panel_shot, which draws an editing panel in the editor theme into a PNG:
// every panel of its table, and the list it answers a name it does not know with.
#include "support/Picture.h"
#include "support/Subprocess.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The theme's window background and text colour in an 8-bit picture.
constexpr Picture::Rgb kWindowBg{28, 38, 43};
constexpr Picture::Rgb kText{242, 245, 250};

std::string PanelShot(const std::string& arguments) { return BinaryDir() + "/panel_shot " + arguments; }

// The panel names of the list panel_shot prints, one a line after two spaces.
std::vector<std::string> ListedNames(const std::string& output) {
    std::vector<std::string> names;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("  ", 0) == 0 && line.size() > 2) names.push_back(line.substr(2));
    return names;
}

} // namespace

TEST(PanelShot, AnUnknownNameListsThePanelsAndFails) {
    const std::string out = TestBinaryDir() + "/PanelShotUnknown.png";
    std::remove(out.c_str());
    const ProcessResult result = RunProcess(PanelShot("NoSuchPanel " + out));
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("\"NoSuchPanel\""), std::string::npos) << result.output;
    const std::vector<std::string> names = ListedNames(result.output);
    for (const char* name : {"SinusDriver", "TriangleDriver", "NoiseDriver", "KeyFrameDriver", "VariableColor",
                             "SeedPicker"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(out)) << "no picture for an unknown name";

    const ProcessResult bare = RunProcess(PanelShot(""));
    EXPECT_NE(bare.exitCode, 0);
    EXPECT_EQ(ListedNames(bare.output), names) << "without arguments: the same list";
}

TEST(PanelShot, DrawsEveryPanelOfItsTableOnTheThemesBackgroundWithText) {
    const std::vector<std::string> names = ListedNames(RunProcess(PanelShot("")).output);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string out = TestBinaryDir() + "/PanelShot-" + name + ".png";
        std::remove(out.c_str());
        const ProcessResult result = RunProcess(PanelShot(name + " " + out));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const Picture picture = ReadPicture(out);
        ASSERT_TRUE(picture.image.pixels) << out;
        EXPECT_EQ(picture.image.width, 480);
        EXPECT_EQ(picture.image.height, 640);
        EXPECT_GE(picture.Find(kWindowBg).count, picture.PixelCount() / 4) << "mostly the window's background";
        EXPECT_GT(picture.Find(kText, 8).count, 20) << "some text";
    }
}
