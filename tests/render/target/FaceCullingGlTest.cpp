/*
 * Checks that FaceCulling lets a draw switch back-face culling per primitive and, when its scope
 * ends, restores both the enable flag and the culled side its constructor found.
 */
#include "nimbar/render/target/FaceCulling.h"

#include "support/GlReadBack.h"

#include <gtest/gtest.h>

namespace {

struct Culling {
    bool on;
    GLenum side;
};

void SetCulling(const Culling& c) {
    (c.on ? glEnable : glDisable)(GL_CULL_FACE);
    glCullFace(c.side);
}

void ExpectCulling(const Culling& c) {
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE) == GL_TRUE, c.on);
    EXPECT_EQ(GlInteger(GL_CULL_FACE_MODE), static_cast<GLint>(c.side));
}

} // namespace

TEST(FaceCullingGl, CullsBackFacesPerPrimitiveAndGivesTheCallersCullingBack) {
    // GL keeps the flag and the side apart, so a side must come back even where culling is off.
    // The last pair differs from what CullBackFaces sets in both.
    const Culling found[] = {{false, GL_BACK}, {true, GL_BACK}, {true, GL_FRONT}, {false, GL_FRONT_AND_BACK}};
    for (const Culling& caller : found) {
        SCOPED_TRACE(testing::Message() << "culling " << caller.on << " of side " << caller.side);
        SetCulling(caller);
        {
            FaceCulling culling;
            ExpectCulling(caller);
            culling.CullBackFaces(true);
            ExpectCulling({true, GL_BACK});
            culling.CullBackFaces(false);
            EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
            culling.CullBackFaces(true);
            ExpectCulling({true, GL_BACK});
        }
        ExpectCulling(caller);
    }
    SetCulling({false, GL_BACK});
}
