// The god rays over known pictures in "Default": a white disc casting rays
// through the colour mask, the debug view, a centre following another
// effect through the camera (and keeping its place when that gives no
// finite centre), the spotlight far from a centre, an enormous sample count,
// and the buffer's alpha left alone.
#include "nimbar/effects/post/fxPostGodRay.h"

#include "effects/post/PostPassTestSupport.h"
#include "nimbar/core/rvTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace post_test;

namespace god_ray_gl {

namespace {

// An effect that only stands somewhere: its transform's position is set by the test.
class fxPlaced : public FxClass<fxPlaced, fxBase> {
public:
    static constexpr const char* kClassName = "fxPlaced";
    explicit fxPlaced(FxClassInfo* info) : FxClass(info) {
        transform = &placement;
        Enabled = false;
    }
    rvTransform placement;
};

class fxPostGodRayGl : public PostPassGl {
protected:
    void SetUp() override {
        if (!FxRegistry::GetInstance().FindClass(fxPlaced::kClassName))
            FxRegistry::GetInstance().Add(fxPlaced::DeclareAttributes());
        PostPassGl::SetUp();
        // Nearest filtering: a sample between the disc's edge pixels reads
        // one of them, not a grey that a mask range would let in.
        UseDefault(kSize, kSize, FramebufferFlag_Byte | FramebufferFlag_Nearest);
    }
    static constexpr int kSize = 128;
};

// Black with a white disc of radius 16 pixels at the middle; alpha runs from 0 to 1 across.
RgbaPicture DiscPicture(bool withDisc = true) {
    return MakePicture(128, 128, [withDisc](int x, int y) -> std::array<uint8_t, 4> {
        const bool lit = withDisc && std::hypot(static_cast<float>(x) + 0.5f - 64.0f, static_cast<float>(y) + 0.5f - 64.0f) <= 16.0f;
        const uint8_t v = lit ? 255 : 0;
        return {v, v, v, static_cast<uint8_t>(x * 2)};
    });
}

fxPostGodRay& RayEffect(Sequence& sequence, size_t track) {
    return static_cast<fxPostGodRay&>(*sequence.tracks[track]->items[0].effect);
}

// The pixel (GL rows from the bottom) that device coordinates fall in.
glm::ivec2 PixelOf(glm::vec2 device) {
    return {static_cast<int>(std::floor((device.x + 1.0f) * 0.5f * 128.0f)),
            static_cast<int>(std::floor((device.y + 1.0f) * 0.5f * 128.0f))};
}

// A world point that "Default"'s camera shows at `device` (in front of it).
glm::vec4 WorldPointAt(glm::vec2 device) {
    RenderBuffer::Default.UpdateCamera(glm::mat4(1.0f));
    glm::vec4 p = glm::inverse(RenderBuffer::Default.camera.mvp) * glm::vec4(device, 0.5f, 1.0f);
    return p / p.w;
}

// The same point moved in the camera's own space: its depth along the view axis scaled by `depthScale`.
glm::vec4 ScaledInViewDepth(const glm::vec4& world, float depthScale) {
    const glm::mat4& view = RenderBuffer::Default.camera.view;
    glm::vec4 inView = view * world;
    inView.z *= depthScale;
    return glm::inverse(view) * inView;
}

const char* const kShowCentre = R"("MaskDebug": true, "MaskMinRGBA.x": 0.8, "MaskMaxRGBA.x": 1.0)";

} // namespace

TEST_F(fxPostGodRayGl, ADiscCastsRaysTwentyPixelsOutWhereTheMaskLetsItsColourIn) {
    struct Case {
        const char* properties;
        bool disc;
        int atLeast, atMost; // red 20 pixels right of the middle
    };
    for (const Case& c : {Case{"", true, 128, 255}, Case{"", false, 0, 0},
                          Case{R"("MaskMaxRGBA.x": 0.5, "MaskMaxRGBA.y": 0.5, "MaskMaxRGBA.z": 0.5, "MaskMaxRGBA.w": 0)", true, 0, 0}}) {
        SCOPED_TRACE(std::string(c.properties) + (c.disc ? " disc" : " black"));
        const RgbaPicture in = DiscPicture(c.disc);
        const RgbaPicture got = DrawPass("fxPostGodRay", c.properties, in, 0.5f);
        EXPECT_GE(got.At(84, 64)[0], c.atLeast);
        EXPECT_LE(got.At(84, 64)[0], c.atMost);
        EXPECT_TRUE(SameAlpha(got, in)) << "alpha is not written";
    }
}

TEST_F(fxPostGodRayGl, TheDebugViewShowsTheMaskInRedAndTheCentreInGreen) {
    const RgbaPicture in = DiscPicture();
    auto sequence = PostTimeline("fxPostGodRay", kShowCentre);
    DrawOver(*sequence, in, 0.5f);
    const RgbaPicture got = ReadDefault();
    EndFrame();
    EXPECT_TRUE(RayEffect(*sequence, 0).flags & fxBaseFlags_DebugView);
    EXPECT_PIXEL_NEAR(got.At(64, 64), 255, 255, 0, 128);  // on the disc, at the centre
    EXPECT_PIXEL_NEAR(got.At(78, 64), 255, 0, 0, 156);    // on the disc, outside the dot
    EXPECT_PIXEL_NEAR(got.At(100, 100), 0, 0, 0, 200);    // off the disc, far from the centre
}

TEST_F(fxPostGodRayGl, TheCentreFollowsANamedEffectThroughTheCameraOrKeepsCenterUV) {
    const RgbaPicture in = DiscPicture();
    const glm::vec2 set{-0.5f, 0.5f};
    const glm::vec4 front = WorldPointAt({0.5f, -0.25f});
    struct Case {
        const char* what;
        const char* centreName;
        glm::vec4 position;
        glm::vec2 expected;
    };
    for (const Case& c : {Case{"in front", "Light", front, {0.5f, -0.25f}},
                          Case{"behind: mirrored", "Light", ScaledInViewDepth(front, -1.0f), {-0.5f, 0.25f}},
                          Case{"no such name", "Nobody", front, set},
                          Case{"no transform", "Probe", front, set}}) {
        SCOPED_TRACE(c.what);
        const std::string rays = std::string(kShowCentre) + ", \"CenterUV.x\": -0.5, \"CenterUV.y\": 0.5, \"FxCenter\": \"" +
                                 c.centreName + "\"";
        auto sequence = PlayedSequence(TimelineOfTracks(Track(Item("fxPlaced", R"("Name": "Light")")) + ", " +
                                                        Track(Item("fxProbe", R"("Name": "Probe")")) + ", " +
                                                        Track(Item("fxPostGodRay", rays))));
        static_cast<fxPlaced&>(*sequence->tracks[0]->items[0].effect).placement.matrix[3] = c.position;
        DrawOver(*sequence, in, 0.5f);
        const RgbaPicture got = ReadDefault();
        EndFrame();
        const glm::vec2 centre = RayEffect(*sequence, 2).program.centerUV.value;
        EXPECT_NEAR(centre.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(centre.y, c.expected.y, 1e-3f);
        const glm::ivec2 pixel = PixelOf(c.expected);
        EXPECT_GE(got.At(pixel.x, pixel.y)[1], 240) << "the green dot";
        EXPECT_EQ(got.At(64, 64)[1], 0);
    }
}

TEST_F(fxPostGodRayGl, ACentreEffectInTheCameraPlaneKeepsThePreviousCentre) {
    const RgbaPicture in = DiscPicture();
    const glm::vec4 front = WorldPointAt({0.5f, -0.25f});
    auto sequence = PlayedSequence(TimelineOfTracks(Track(Item("fxPlaced", R"("Name": "Light")")) + ", " +
                                                    Track(Item("fxPostGodRay", std::string(kShowCentre) +
                                                                                   R"(, "FxCenter": "Light")"))));
    rvTransform& placement = static_cast<fxPlaced&>(*sequence->tracks[0]->items[0].effect).placement;
    placement.matrix[3] = front;
    DrawOver(*sequence, in, 0.5f);
    EndFrame();
    placement.matrix[3] = ScaledInViewDepth(front, 0.0f); // clip w = 0
    DrawOver(*sequence, in, 0.6f);
    const RgbaPicture got = ReadDefault();
    EndFrame();
    const glm::vec2 centre = RayEffect(*sequence, 1).program.centerUV.value;
    EXPECT_NEAR(centre.x, 0.5f, 1e-3f);
    EXPECT_NEAR(centre.y, -0.25f, 1e-3f);
    const glm::ivec2 pixel = PixelOf({0.5f, -0.25f});
    EXPECT_GE(got.At(pixel.x, pixel.y)[1], 240);
}

TEST_F(fxPostGodRayGl, FarFromACentreOutsideThePictureTheSpotlightGivesBlackNotNegativeColours) {
    UseDefault(64, 64, FramebufferFlag_HalfFloat);
    const RgbaPicture grey = FlatPicture(64, 64, {128, 128, 128, 255});
    auto sequence = PostTimeline("fxPostGodRay", R"("CenterUV.x": 8, "CenterUV.y": 8)");
    DrawOver(*sequence, grey, 0.5f);
    const std::vector<float> values = ReadDefaultFloats();
    EndFrame();
    int negative = 0;
    for (size_t i = 0; i < values.size(); i += 4)
        for (size_t c = 0; c < 3; ++c) negative += values[i + c] < 0.0f || !std::isfinite(values[i + c]) ? 1 : 0;
    EXPECT_EQ(negative, 0);
    EXPECT_EQ(values[0], 0.0f) << "the lower left corner, farthest from the centre";
}

TEST_F(fxPostGodRayGl, AnEnormousSampleCountDrawsAsThirtyTwo) {
    const RgbaPicture in = DiscPicture();
    const RgbaPicture enormous = DrawPass("fxPostGodRay", R"("Iterations": 2000000000)", in, 0.5f);
    EXPECT_EQ(enormous.rgba, DrawPass("fxPostGodRay", R"("Iterations": 32)", in, 0.5f).rgba);
}

} // namespace god_ray_gl
