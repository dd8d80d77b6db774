// The morph effect in a played timeline on "Default" (64 x 64, the picture
// spanning -1..1 through VectorEffectGl's camera), each picture rendered by a
// display effect of its own timeline (no glow, a fresh history).
#include "nimbar/effects/morph/fxMorph.h"

#include "effects/vector/VectorEffectTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace buffer_test;
using namespace vector_effect_test;

namespace {

constexpr const char* kHead = "svg/custom/head.svg";
constexpr const char* kLogo = "svg/Vectrex_2_logo_v1.svg";

// Holds the helpers for rendering a morph off the timeline and counting its lit pixels. The
// pictures are compared with one another and not with stored images, so a test needs no reference
// file.
class fxMorphGl : public VectorEffectGl {
protected:
    // The picture of a morph from `from` into `to` held at `ratio`, both
    // drawings fitted into the picture.
    static std::vector<uint8_t> Picture(const char* from, const char* to, float ratio) {
        const std::string morph = std::string(R"("Source/SVG": ")") + from + R"(", "Destination/SVG": ")" + to +
                                  R"(", "Source/Size": 0.018, "Destination/Size": 0.018, "Style/Thickness": 0.02,
                                  "UserMorph": )" + std::to_string(ratio);
        auto sequence = PlayedSequence(Tracks({Item("fxMorph", morph),
                                               Item("fxVectorDisplay", R"("Name": "V", "Color Brightness": 0)")}));
        // N is the number of paired edges and is 0 when an SVG did not load, so this tells a
        // failed load apart from a drawing fault.
        EXPECT_GT(dynamic_cast<fxMorph&>(*sequence->FindEffect(nullptr, "fxMorph", false)).morph.N, 0);
        PlayStartFrame(*sequence);
        PlayFrame(*sequence, 1.0f / 60);
        std::vector<uint8_t> pixels(64 * 64 * 4);
        GLint previous = 0;
        // The read binding is saved here and put back after glReadPixels, so that reading the
        // pixels changes no binding for EndFrame or the next picture.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, DefaultId());
        glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        EndFrame();
        return pixels;
    }
    static int Lit(const std::vector<uint8_t>& pixels) {
        int lit = 0;
        // Steps over four bytes, so the red byte of a pixel decides; a value of 64 or less, such
        // as a line's faint rim, counts as dark.
        for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 64;
        return lit;
    }
};

} // namespace

TEST_F(fxMorphGl, TheSameFileOnBothSidesDrawsTheSamePictureAtEveryRatio) {
    const std::vector<uint8_t> start = Picture(kHead, kHead, 0.0f);
    EXPECT_GT(Lit(start), 40) << "the head's outline";
    for (const float ratio : {0.5f, 1.0f}) {
        SCOPED_TRACE(ratio);
        // Comparing inside EXPECT_TRUE makes a failure report the message and the ratio instead of
        // the elements of two 16384-byte pictures.
        EXPECT_TRUE(Picture(kHead, kHead, ratio) == start) << "byte for byte";
    }
}

TEST_F(fxMorphGl, TheHeadHalfWayIntoTheLogoDiffersFromBothEnds) {
    const std::vector<uint8_t> head = Picture(kHead, kLogo, 0.0f);
    const std::vector<uint8_t> halfway = Picture(kHead, kLogo, 0.5f);
    const std::vector<uint8_t> logo = Picture(kHead, kLogo, 1.0f);
    for (const auto* picture : {&head, &halfway, &logo}) EXPECT_GT(Lit(*picture), 40);
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int count = 0;
        // Counts a pixel that is lit in one picture and dark in the other: 70 against 60 counts,
        // 200 against 70 does not.
        for (size_t i = 0; i < a.size(); i += 4) count += (a[i] > 64) != (b[i] > 64);
        return count;
    };
    EXPECT_GT(differing(head, halfway), 40);
    EXPECT_GT(differing(logo, halfway), 40);
    EXPECT_GT(differing(head, logo), 40);
    // Drawn again after three other pictures, so state left over from an earlier timeline would
    // show up here.
    EXPECT_TRUE(Picture(kHead, kLogo, 1.0f) == logo) << "the same ratio draws the same picture";
}
