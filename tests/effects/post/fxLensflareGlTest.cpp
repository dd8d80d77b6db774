// The lens flare over known pictures in "Default": its targets' sizes as GL
// holds them and when they follow the render size, one bright pixel's mirror
// image and ghosts, its colour fringe, the debug view against the added flare, no taps, a tap
// on the centre, enormous tap counts and Downscale values, the binding and
// state it leaves, and the buffer's alpha.
#include "nimbar/effects/post/fxLensflare.h"

#include "effects/post/PostPassTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace post_test;

namespace lensflare_gl {

namespace {

// Draws the flare over pictures made on the CPU and holds the result against places and colours
// worked out by hand. Most tests need just the finished picture and go through DrawPass with a
// piece of JSON for the settings. Those that look at the effect object, GL state or float pixels
// build a sequence with PostTimeline, draw it themselves, and read pixels and state before
// EndFrame. BrightPixel and Ghost share kBright, so the picture and the places expected in it move
// together, apart from the literals (83, 73) and (106, 84).
constexpr const char* kClass = "fxLensflare";
// Ghost, BlackDisc and the fringe test write half of this as 64, so a new side needs those changed
// too.
constexpr int kFlareSide = 128;
// One bright pixel, its mirror image through the centre at (83, 73).
const glm::ivec2 kBright{44, 54};

class fxLensflareGl : public PostPassGl {
protected:
    void SetUp() override {
        PostPassGl::SetUp();
        UseDefault(kFlareSide, kFlareSide, FramebufferFlag_Byte);
    }
};

// The cast is unchecked and relies on PostTimeline putting the effect in the first item of the
// first track. The reference lives as long as the sequence does.
fxLensflare& Flare(Sequence& sequence) { return static_cast<fxLensflare&>(*sequence.tracks[0]->items[0].effect); }

glm::ivec2 TextureSize(GLuint texture) {
    // A GL query that fails leaves its output as it was, so starting from 0 turns a bad texture
    // name into a size of 0 x 0, not garbage.
    glm::ivec2 size{0, 0};
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &size.x);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &size.y);
    return size;
}

RgbaPicture BrightPixel(std::array<uint8_t, 4> background = {0, 0, 0, 255}) {
    return MakePicture(kFlareSide, kFlareSide, [background](int x, int y) -> std::array<uint8_t, 4> {
        if (glm::ivec2(x, y) == kBright) return {255, 255, 255, 255};
        return background;
    });
}

// The flare alone, one pixel's worth: no threshold, no halo shift, a round ring.
const std::string kPlainFlare =
    R"json("Debug": true, "Downscale": 0, "Color Treshold": 0, "Halo Radius": 0, "Halo Aspect (y.x)": 1, "Halo Thickness": 1)json";

int Largest3x3(const RgbaPicture& picture, glm::ivec2 at, int channel) {
    int largest = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            largest = std::max(largest, int(picture.At(at.x + dx, at.y + dy)[static_cast<size_t>(channel)]));
    return largest;
}

// Where ghost i of the bright pixel lands with the default tap distance.
glm::ivec2 Ghost(int i) {
    const glm::vec2 centre(64.0f), p = glm::vec2(kBright) + 0.5f;
    // Solves for the pixel whose tap i falls on the bright one, tap i lying 0.18 * i of the way
    // from the mirrored point to the centre. With p = (44.5, 54.5), i = 0 gives 64 + 19.5 = 83.5
    // and 64 + 9.5 = 73.5; i = 3 divides by 0.46 and gives (106.4, 84.7).
    const glm::vec2 at = centre - (p - centre) / (1.0f - 0.18f * static_cast<float>(i));
    return glm::ivec2(glm::floor(at));
}

// The centre of channel `channel` within 6 pixels of `around`, weighted by
// the channel, in pixel coordinates (a pixel's centre at + 0.5).
glm::vec2 ChannelCentre(const RgbaPicture& picture, glm::ivec2 around, int channel) {
    glm::vec2 sum(0.0f);
    float weight = 0.0f;
    for (int y = around.y - 6; y <= around.y + 6; ++y)
        for (int x = around.x - 6; x <= around.x + 6; ++x) {
            const float v = picture.Value(x, y, channel);
            sum += v * (glm::vec2(x, y) + 0.5f);
            weight += v;
        }
    // A channel with no light gives (0, 0), far from the places the fringe test expects, so an
    // empty channel fails there and does not divide by 0.
    return weight > 0.0f ? sum / weight : glm::vec2(0.0f);
}

// A black disc of radius 0.3 (of the side) around the centre in white.
RgbaPicture BlackDisc() {
    return MakePicture(kFlareSide, kFlareSide, [](int x, int y) -> std::array<uint8_t, 4> {
        // Measured from pixel centres as a fraction of the side, so the disc reaches 0.3 * 128 =
        // 38.4 pixels.
        const float d =
            std::hypot(static_cast<float>(x) + 0.5f - 64.0f, static_cast<float>(y) + 0.5f - 64.0f) / kFlareSide;
        const uint8_t v = d < 0.3f ? 0 : 255;
        return {v, v, v, 255};
    });
}

} // namespace

// One sequence goes through all the sizes, and the log counts add up over the whole test, so the
// order of the steps matters.
TEST_F(fxLensflareGl, TargetsFollowTheRenderSizeBySumAndDownscaleAfterAStart) {
    UseDefault(1920, 1080, FramebufferFlag_Byte);
    auto sequence = PostTimeline(kClass, "");
    fxLensflare& flare = Flare(*sequence);
    DrawOver(*sequence, FlatPicture(1920, 1080, {0, 0, 0, 255}), 0.5f);
    EndFrame();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "fxLensflare::OnStartDemo() --> 1920 1080\n"), 1);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "fxLensflare::OnUpdate() -->"), 0) << "the first frame keeps the size";
    const glm::ivec2 chain[] = {{960, 540}, {480, 270}, {240, 135}, {120, 67}};
    for (size_t level = 0; level < 4; ++level) EXPECT_EQ(TextureSize(flare.chain[level].GetColorTexture()), chain[level]);
    // A Downscale of 2 gives a quarter of each side, which is also the size made at a start.
    EXPECT_EQ(TextureSize(flare.flare.GetColorTexture()), glm::ivec2(480, 270));

    // The sum of the sides falls from 3000 to 2000, which is what makes the chain anew. A flare
    // that followed the render size would now be 320 x 180.
    UseDefault(1280, 720, FramebufferFlag_Byte);
    DrawOver(*sequence, FlatPicture(1280, 720, {0, 0, 0, 255}), 0.6f);
    EndFrame();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "fxLensflare::OnUpdate() --> 1280 720\n"), 1);
    EXPECT_EQ(TextureSize(flare.chain[0].GetColorTexture()), glm::ivec2(640, 360));
    EXPECT_EQ(TextureSize(flare.flare.GetColorTexture()), glm::ivec2(480, 270)) << "the flare follows Downscale only";

    // 720 + 1280 is 2000 again, so the turned picture goes unnoticed by the chain and the logged
    // count stays at 1.
    UseDefault(720, 1280, FramebufferFlag_Byte);
    DrawOver(*sequence, FlatPicture(720, 1280, {0, 0, 0, 255}), 0.7f);
    EndFrame();
    EXPECT_EQ(CountOf(Log::Get().GetText(), "fxLensflare::OnUpdate() -->"), 1) << "the same sum keeps the chain";

    // Only a new Downscale makes the flare target anew, and it then takes the render size of the
    // moment, not the 1920 x 1080 of the start.
    flare.Downscale = 0;
    DrawOver(*sequence, FlatPicture(720, 1280, {0, 0, 0, 255}), 0.8f);
    EndFrame();
    EXPECT_EQ(TextureSize(flare.flare.GetColorTexture()), glm::ivec2(720, 1280));
    flare.OnKillDemo();
    // The start makes the flare at a quarter, 720 / 4 by 1280 / 4, although Downscale still holds
    // 0; the next frame brings it to full size.
    flare.OnStartDemo();
    EXPECT_EQ(TextureSize(flare.flare.GetColorTexture()), glm::ivec2(180, 320)) << "a quarter after a start";
    DrawOver(*sequence, FlatPicture(720, 1280, {0, 0, 0, 255}), 0.9f);
    EndFrame();
    EXPECT_EQ(TextureSize(flare.flare.GetColorTexture()), glm::ivec2(720, 1280)) << "and Downscale's size again";
}

TEST_F(fxLensflareGl, ABrightPixelShowsMirroredThroughTheCentreAndGhostsTowardsIt) {
    const RgbaPicture one = DrawPass(kClass, kPlainFlare + R"(, "Taps": 1)", BrightPixel(), 0.5f);
    const glm::ivec2 mirror = Ghost(0);
    // Pins the helper's own arithmetic to a literal, so that a slip in Ghost cannot move the
    // expected place unseen.
    EXPECT_EQ(mirror, glm::ivec2(83, 73));
    EXPECT_GE(one.At(mirror.x, mirror.y)[1], 128);
    int outside = 0;
    // Counts lit pixels outside the 3 x 3 block around the mirror image. The three channels are
    // summed before the comparison with 0, so a trace of one colour is enough to count.
    for (int y = 0; y < kFlareSide; ++y)
        for (int x = 0; x < kFlareSide; ++x)
            if (std::abs(x - mirror.x) > 1 || std::abs(y - mirror.y) > 1)
                outside += one.At(x, y)[0] + one.At(x, y)[1] + one.At(x, y)[2] > 0 ? 1 : 0;
    EXPECT_EQ(outside, 0);

    const RgbaPicture six = DrawPass(kClass, kPlainFlare, BrightPixel(), 0.5f);
    // Without "Taps" the class default of 6 holds, but ghosts 4 and 5 land at x = 133 and x = 259,
    // outside the 128 pixels, so four are looked for.
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("ghost " + std::to_string(i));
        EXPECT_GE(Largest3x3(six, Ghost(i), 1), 64);
    }
    EXPECT_EQ(Ghost(3), glm::ivec2(106, 84));
}

TEST_F(fxLensflareGl, TheRedFringeLiesTowardsTheCentreAndTheBlueAwayFromIt) {
    // Red is read "Chroma Disto" texels back along the tap direction (from
    // the mirrored point towards the centre), blue as far forward: in the
    // picture the mirror image's red moves towards the centre, its blue away.
    const float chroma = 3.0f;
    const RgbaPicture got =
        DrawPass(kClass, kPlainFlare + R"(, "Taps": 1, "Chroma Disto": )" + std::to_string(chroma), BrightPixel(), 0.5f);
    const glm::ivec2 mirror = Ghost(0);
    const glm::vec2 image = glm::vec2(mirror) + 0.5f;
    // From (83.5, 73.5) this is about (-0.90, -0.44). A shift of 3 puts red's centre near (80.8,
    // 72.2) and blue's near (86.2, 74.8), both well inside the 6 pixels that ChannelCentre looks
    // through.
    const glm::vec2 towardsCentre = glm::normalize(glm::vec2(64.0f) - image);
    struct Case {
        int channel;
        float shift; // pixels towards the centre
    };
    for (const Case& c : {Case{0, chroma}, Case{1, 0.0f}, Case{2, -chroma}}) {
        SCOPED_TRACE(c.channel);
        const glm::vec2 expected = image + c.shift * towardsCentre;
        const glm::vec2 centre = ChannelCentre(got, mirror, c.channel);
        EXPECT_NEAR(centre.x, expected.x, 0.3f);
        EXPECT_NEAR(centre.y, expected.y, 0.3f);
    }
}

TEST_F(fxLensflareGl, DebugShowsTheFlareAloneAndOtherwiseItOnlyAdds) {
    const RgbaPicture scene = BrightPixel({40, 60, 80, 255});
    // The background's brightest channel is 80 / 255 = 0.31, below 0.5, so it adds nothing to the
    // flare and the white pixel does. kPlainFlare sets the same key to 0, and the test needs the
    // later 0.5 to win.
    const RgbaPicture shown = DrawPass(kClass, kPlainFlare + R"(, "Color Treshold": 0.5)", scene, 0.5f);
    EXPECT_EQ(shown.At(10, 120), (std::array<uint8_t, 4>{0, 0, 0, 255})) << "a scene pixel away from every ghost";
    EXPECT_GE(shown.At(83, 73)[1], 64);

    const RgbaPicture added = DrawPass(kClass, R"("Downscale": 0, "Color Treshold": 0)", scene, 0.5f);
    int darker = 0;
    for (size_t i = 0; i < added.rgba.size(); ++i) darker += added.rgba[i] < scene.rgba[i] ? 1 : 0;
    EXPECT_EQ(darker, 0);
    // A pass that drew nothing would also darken nothing, so this makes the check above mean
    // something.
    EXPECT_GT(ChangedPixels(added, scene), 100);
    EXPECT_TRUE(SameAlpha(added, scene));
}

TEST_F(fxLensflareGl, NoTapsAddNothing) {
    const RgbaPicture scene = BrightPixel({40, 60, 80, 255});
    for (const char* downscale : {"0", "2"}) {
        SCOPED_TRACE(downscale);
        // Compared byte for byte, both with a flare at full size and with one scaled up from a
        // quarter.
        EXPECT_EQ(DrawPass(kClass, std::string(R"("Taps": 0, "Color Treshold": 0, "Downscale": )") + downscale, scene,
                           0.5f)
                      .rgba,
                  scene.rgba);
    }
}

TEST_F(fxLensflareGl, ATapOnTheCentreNeitherMovesNorFringes) {
    // A byte buffer would hide a NaN and round away the small differences compared here.
    UseDefault(kFlareSide, kFlareSide, FramebufferFlag_HalfFloat);
    auto meanFlare = [](const char* distance) {
        auto sequence = PostTimeline(kClass, std::string(R"("Debug": true, "Downscale": 0, "Halo Radius": 0.2, "Taps Distance": )") + distance);
        DrawOver(*sequence, BlackDisc(), 0.5f);
        const std::vector<float> values = ReadDefaultFloats();
        EndFrame();
        double sum = 0;
        // Skips alpha, hence the 0.75 of the values in the mean. One NaN or infinity in any colour
        // value carries through the sum, so testing the mean for finiteness covers them all.
        for (size_t i = 0; i < values.size(); ++i)
            if (i % 4 != 3) sum += values[i];
        return sum / (static_cast<double>(values.size()) * 0.75);
    };
    // Tap 4 of the default 6 lies at 4 * 0.25 = 1, exactly on the centre, where the tap direction
    // has no length. At 0.2499 it lies at 0.9996, just beside it, and gives the mean to compare
    // with.
    const double exact = meanFlare("0.25"), near = meanFlare("0.2499");
    EXPECT_TRUE(std::isfinite(exact));
    EXPECT_GT(near, 0.001) << "the ring catches some of the white";
    EXPECT_LT(std::abs(exact - near), 0.01) << exact << " against " << near;
    // For a mean below 0.1 this relative bound is the tighter of the two.
    EXPECT_LT(std::abs(exact - near), 0.1 * near);
}

TEST_F(fxLensflareGl, EnormousTapCountsAndDownscalesDrawAsTheLargestTheyMayBe) {
    const RgbaPicture scene = BrightPixel({40, 60, 80, 255});
    EXPECT_EQ(DrawPass(kClass, R"("Taps": 1000000000, "Downscale": 0)", scene, 0.5f).rgba,
              DrawPass(kClass, R"("Taps": 64, "Downscale": 0)", scene, 0.5f).rgba);
    EXPECT_EQ(DrawPass(kClass, R"("Downscale": 7)", scene, 0.5f).rgba,
              DrawPass(kClass, R"("Downscale": 4)", scene, 0.5f).rgba);
    EXPECT_EQ(DrawPass(kClass, R"("Downscale": -3)", scene, 0.5f).rgba,
              DrawPass(kClass, R"("Downscale": 0)", scene, 0.5f).rgba);
}

TEST_F(fxLensflareGl, TheBindingAndViewportComeBackWithAlphaWritesOffAndAdditiveBlending) {
    auto sequence = PostTimeline(kClass, "");
    // The frame is put together by hand here, so that the viewport can be set between writing the
    // picture and running the pass.
    RenderBuffer::BeginFrame(0.0f, false);
    WritePicture(BrightPixel());
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // An offset and a size that match no target of the flare, so putting back a whole buffer's
    // viewport would not pass.
    glViewport(8, 16, 40, 50);
    sequence->time = 0.5f;
    sequence->Update(0.0f);
    GLint after = 0, viewport[4] = {};
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &after);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    const auto mask = ColorWriteMask();
    // Everything is read before this call, so the values are those the pass left behind.
    EndFrame();
    EXPECT_EQ(after, bound);
    EXPECT_EQ(viewport[0], 8);
    EXPECT_EQ(viewport[1], 16);
    EXPECT_EQ(viewport[2], 40);
    EXPECT_EQ(viewport[3], 50);
    EXPECT_EQ(source, GL_ONE);
    EXPECT_EQ(destination, GL_ONE);
    EXPECT_EQ(mask, (std::array<GLboolean, 4>{GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE}));
}

} // namespace lensflare_gl
