#include "platform/TrueTypeFont.h"

#include "nimbar/core/FileSystem.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// DejaVu Sans Mono, stored as the screen font: 2384 font units from descent
// (-483) to ascent (1901).
constexpr float kAscentShare = 1901.0f / 2384.0f;

std::vector<uint8_t> ScreenFontBytes() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(FileSystem::Get().ReadFileToVector("font/PIXEARG_.TTF", bytes));
    return bytes;
}

} // namespace

TEST(TrueTypeFont, LoadsTheScreenFontWithItsMetrics) {
    const auto font = platform::TrueTypeFont::Load(ScreenFontBytes());
    ASSERT_NE(font, nullptr);
    float ascent = 0.0f, descent = 0.0f;
    font->GetVerticalMetrics(48.0f, ascent, descent);
    EXPECT_NEAR(ascent, 48.0f * kAscentShare, 1e-3f);
    EXPECT_NEAR(ascent - descent, 48.0f, 1e-3f) << "the size is the height from descent to ascent";
}

TEST(TrueTypeFont, RefusesBytesThatAreNoCompleteFont) {
    const std::vector<uint8_t> whole = ScreenFontBytes();
    std::string text;
    ASSERT_TRUE(FileSystem::Get().ReadFileToString("font/stash-not-a-font.ttf", text));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"empty", {}},
             {"a few bytes", {0, 1, 0, 0, 0}},
             {"text under a font's name", std::vector<uint8_t>(text.begin(), text.end())},
             {"the table directory only", std::vector<uint8_t>(whole.begin(), whole.begin() + 300)},
             {"cut in the middle", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::TrueTypeFont::Load(c.bytes), nullptr);
    }
}
