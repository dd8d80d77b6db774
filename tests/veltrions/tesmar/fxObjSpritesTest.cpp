// The sprite field's generator: the seeded layouts of its forms, checked
// against values worked out from the generator's rule by hand.
#include "veltrions/tesmar/fxObjSprites/fxObjSprites.h"

#include "support/NearChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<fxObjSprites> MakeField() {
    return std::make_unique<fxObjSprites>(fxObjSprites::DeclareAttributes());
}

} // namespace

TEST(fxObjSprites, SeedOneLaysTheSphereAndTheCylinderOutAsTheGeneratorDictates) {
    // NextFraction advances the state it is given, so the order of the two calls matters. The
    // layouts below rest on these fractions: 0.699470 of a full turn has cosine -0.312182 and sine
    // -0.950022, which gives sprite 0 its direction (cosine, minus sine).
    uint32_t state = 1;
    EXPECT_NEAR(fxObjSprites::NextFraction(state), 0.699470f, 1e-6f);
    EXPECT_NEAR(fxObjSprites::NextFraction(state), 0.043224f, 1e-6f);

    auto field = MakeField();
    field->Generate(2, fxObjSprites::Form_Sphere, 1);
    ASSERT_EQ(field->sprites.size(), 2u);
    ExpectNear(glm::vec3(field->sprites[0].base), {0.080209f, 0.966430f, -0.244091f}, 1e-5f);
    EXPECT_NEAR(field->sprites[0].direction.x, -0.312182f, 1e-5f);
    EXPECT_NEAR(field->sprites[0].direction.y, 0.950022f, 1e-5f);
    ExpectNear(glm::vec3(field->sprites[1].base), {-0.998505f, 0.011804f, 0.053373f}, 1e-5f);
    EXPECT_EQ(field->sprites[0].base.w, 1.0f);

    // Generating again replaces the sphere. With seed 1 the fractions start over: the height is 2
    // x 0.699470 - 1 = 0.398940, and 0.043224 of a turn gives x = cos 0.963347 and z = -sin =
    // -0.268259.
    field->Generate(2, fxObjSprites::Form_Cylinder, 1);
    ExpectNear(glm::vec3(field->sprites[0].base), {0.963347f, 0.398940f, -0.268259f}, 1e-5f);
    // The extra parentheses keep the commas of the array type from splitting the macro's
    // arguments.
    EXPECT_EQ((field->builtWith), (std::array<int32_t, 3>{2, fxObjSprites::Form_Cylinder, 1}));
}

TEST(fxObjSprites, TheSameSeedGivesTheSameFieldAndAnotherSeedAnotherOne) {
    auto a = MakeField(), b = MakeField();
    a->Generate(64, fxObjSprites::Form_Sphere, 1234);
    b->Generate(64, fxObjSprites::Form_Sphere, 1234);
    for (size_t n = 0; n < 64; ++n) EXPECT_EQ(a->sprites[n].base, b->sprites[n].base) << n;
    // The neighbouring seed has to move all 64 sprites, compared index by index.
    b->Generate(64, fxObjSprites::Form_Sphere, 1235);
    int moved = 0;
    for (size_t n = 0; n < 64; ++n) moved += a->sprites[n].base != b->sprites[n].base;
    EXPECT_EQ(moved, 64);
}

TEST(fxObjSprites, CircularSpritesStandAtEqualStepsAroundTheUnitCircleAndDotsAtTheCentre) {
    auto field = MakeField();
    field->Generate(8, fxObjSprites::Form_Circular, 99);
    constexpr float kPi = 3.14159265358979f;
    for (size_t n = 0; n < 8; ++n) {
        SCOPED_TRACE(n);
        // Eight sprites make steps of a quarter of pi. Sprite 2 stands at half pi, that is at (0,
        // 0, -1), because z takes the negative sine.
        const float angle = static_cast<float>(n) * kPi / 4;
        EXPECT_NEAR(field->sprites[n].angle, angle, 1e-6f);
        ExpectNear(glm::vec3(field->sprites[n].base), {std::cos(angle), 0.0f, -std::sin(angle)}, 1e-5f);
    }
    field->Generate(3, fxObjSprites::Form_Dots, 99);
    for (const SpriteInstance& s : field->sprites) EXPECT_EQ(s.base, glm::vec4(0, 0, 0, 1));
}
