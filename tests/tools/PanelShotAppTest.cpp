// panel_shot, which draws an editing panel in the editor theme into a PNG:
// every panel of its table, the list it prints when asked and answers a name
// it does not know with, and the shader effect's source boxes.
#include "support/EditorThemeColors.h"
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

// The theme's text colour in an 8-bit picture.
constexpr Picture::Rgb kText{242, 245, 250};

// Pictures are 480 wide and 640 high, unless a panel needs more.
int PictureHeight(const std::string& name) { return name == "fxShader" ? 1024 : 640; }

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
    EXPECT_EQ(bare.exitCode, 0) << "listing is what it was asked for";
    EXPECT_EQ(ListedNames(bare.output), names) << "without arguments: the same list";
    EXPECT_NE(std::find(names.begin(), names.end(), "fxShader"), names.end()) << bare.output;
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
        EXPECT_EQ(picture.image.height, PictureHeight(name));
        EXPECT_GE(picture.Find(kWindowBg).count, picture.PixelCount() / 4) << "mostly the window's background";
        EXPECT_GT(picture.Find(kText, 8).count, 20) << "some text";
    }
}

namespace {

// Rows [first, last) of a picture's column.
struct Rows {
    int first, last;
};

// The runs of rows where column x has `colour`, at least `minimum` rows long.
std::vector<Rows> RunsInColumn(const Picture& picture, int x, const Picture::Rgb& colour, int minimum) {
    std::vector<Rows> runs;
    int start = -1;
    for (int y = 0; y <= picture.image.height; ++y) {
        const bool inside = y < picture.image.height && picture.At(x, y) == colour;
        if (inside && start < 0) start = y;
        if (!inside && start >= 0) {
            if (y - start >= minimum) runs.push_back({start, y});
            start = -1;
        }
    }
    return runs;
}

// Pixels of `colour` in the rectangle [x0, x1) x [rows).
int CountIn(const Picture& picture, int x0, int x1, Rows rows, const Picture::Rgb& colour) {
    int n = 0;
    for (int y = std::max(rows.first, 0); y < std::min(rows.last, picture.image.height); ++y)
        for (int x = x0; x < x1; ++x) n += picture.At(x, y) == colour;
    return n;
}

} // namespace

// Each file attribute of the shader effect is followed by its source box:
// a 512 px wide field background (cut by the 480 px picture) 16 text lines
// high, with the stage's text in it and the file's field and label above.
TEST(PanelShot, TheShaderEffectShowsEachFilesSourceBelowItsField) {
    const std::string out = TestBinaryDir() + "/PanelShot-fxShader-boxes.png";
    std::remove(out.c_str());
    const ProcessResult result = RunProcess(PanelShot("fxShader " + out));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Picture picture = ReadPicture(out);
    ASSERT_TRUE(picture.image.pixels) << out;

    // Only the boxes reach the picture's right edge with a field background.
    const std::vector<Rows> boxes = RunsInColumn(picture, 470, kFrameBg, 100);
    ASSERT_EQ(boxes.size(), 3u);
    const int lineHeight = 13; // the default font's
    for (const Rows& box : boxes) {
        SCOPED_TRACE(box.first);
        EXPECT_NEAR(box.last - box.first, 16 * lineHeight, 2);
        EXPECT_GT(CountIn(picture, 8, 470, box, kText), 300) << "the stage's text";
        const Rows field{box.first - lineHeight - 12, box.first - 2};
        EXPECT_GT(CountIn(picture, 8, 300, field, kText), 50) << "the file's path";
        EXPECT_GT(CountIn(picture, 320, 470, field, kText), 20) << "the attribute's label";
    }
}
