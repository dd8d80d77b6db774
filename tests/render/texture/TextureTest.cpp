// What a texture is before any GL work: its defaults and the shared empty texture.
#include "nimbar/render/texture/Texture.h"

#include <gtest/gtest.h>

namespace {

// Without a source the getters must still answer, with zeros, rather than need a check by the
// caller first.
void ExpectDefaultsAndNoSource(Texture& texture) {
    EXPECT_TRUE(texture.params.fileName.empty());
    EXPECT_TRUE(texture.params.referenceName.empty());
    EXPECT_EQ(texture.params.key, 0);
    EXPECT_EQ(texture.params.filter, 1);
    EXPECT_EQ(texture.params.wrapU, 2);
    EXPECT_EQ(texture.params.wrapV, 2);
    EXPECT_EQ(texture.uv, glm::vec4(1.0f));
    EXPECT_EQ(texture.mat, glm::vec4(1.0f));
    EXPECT_FALSE(texture.HasSource());
    EXPECT_EQ(texture.GetImageKind(), ImageKind_None);
    // Starts at zero so that the ones expected below prove GetGLTexture writes the scale even when
    // it returns no texture.
    glm::vec2 scale{0.0f};
    EXPECT_EQ(texture.GetGLTexture(&scale), 0u);
    EXPECT_EQ(scale, glm::vec2(1.0f));
    EXPECT_EQ(texture.GetWidth(), 0u);
    EXPECT_EQ(texture.GetPixelSize(), 0u);
}

} // namespace

// Texture::Empty is one object for the whole program, so code that changed it earlier in the run
// would show up here.
TEST(Texture, ANewTextureAndTheSharedEmptyOneHaveDefaultsAndNoSource) {
    Texture texture;
    ExpectDefaultsAndNoSource(texture);
    ExpectDefaultsAndNoSource(Texture::Empty);
}

TEST(Texture, SetFileRefusesANullName) {
    Texture texture;
    EXPECT_FALSE(texture.SetFile(nullptr));
    EXPECT_TRUE(texture.params.fileName.empty());
}
