// The cartridge played for one frame on "Default": fourteen quads whose
// corners carry their points' places in the label picture, or outlines.
#include "veltrions/tesmar/fxObjVectrexCard/fxObjVectrexCard.h"

#include "veltrions/tesmar/VectorObjectTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace buffer_test;
using namespace vector_effect_test;
using namespace vector_object_test;

namespace {

// The quads' corner points in drawing order, and each point's bytes (u, v).
constexpr std::array<std::array<int, 4>, 14> kQuads = {{{0, 1, 9, 8},
                                                       {1, 2, 10, 9},
                                                       {2, 3, 11, 10},
                                                       {3, 4, 12, 11},
                                                       {4, 5, 13, 12},
                                                       {5, 6, 14, 13},
                                                       {6, 7, 15, 14},
                                                       {15, 7, 0, 8},
                                                       {6, 1, 0, 7},
                                                       {5, 2, 1, 6},
                                                       {4, 3, 2, 5},
                                                       {9, 14, 15, 8},
                                                       {10, 13, 14, 9},
                                                       {10, 11, 12, 13}}};
// Indexed by point number modulo 8: points 8 to 15 on the back repeat the bytes of points 0 to 7
// on the front, so both sides show the same part of the picture.
constexpr std::array<std::array<uint32_t, 2>, 8> kBytes = {
    {{32, 7}, {32, 115}, {5, 139}, {5, 250}, {232, 250}, {232, 139}, {232, 115}, {232, 7}}};

class fxObjVectrexCardGl : public VectorObjectGl {};

} // namespace

TEST_F(fxObjVectrexCardGl, FourteenTexturedQuadsCarryTheirPointsBytesWithoutEdges) {
    // No attributes are set, so this is the card as it comes by default, with its texture on.
    auto sequence = PlayOneFrame(Tracks({Camera(), Item("fxObjVectrexCard", "")}));
    const VectorDisplay& display = DefaultDisplay();
    // Fourteen quads of two triangles each. The count is asserted, not just expected, because the
    // loop below reads the list up to index 27.
    ASSERT_EQ(display.drawList.texturedTriangles.count, 28);
    EXPECT_EQ(display.drawList.triangles.count, 0);
    for (size_t q = 0; q < kQuads.size(); ++q) {
        const VectorTriangle* t = display.drawList.texturedTriangles.begin() + 2 * q;
        // A quad (q0, q1, q2, q3) is stored as (q0, q1, q2) and (q2, q3, q0), so the first two
        // corners of both triangles give the four corners back in order.
        const std::array<VectorVertex, 4> corners = {t[0].v[0], t[0].v[1], t[1].v[0], t[1].v[1]};
        for (size_t k = 0; k < 4; ++k) {
            const int point = kQuads[q][k];
            SCOPED_TRACE(testing::Message() << "quad " << q << " point " << point);
            const auto& b = kBytes[static_cast<size_t>(point % 8)];
            // The u byte sits in bits 24 to 31 and v in bits 16 to 23. The low 12 is the mapping
            // bit 8 together with the discard-line bit 4, which keeps the edges undrawn. Point 0
            // with (32, 7) gives 0x2007000c.
            EXPECT_EQ(static_cast<uint32_t>(corners[k].flags), (b[0] << 24) | (b[1] << 16) | 12u);
            EXPECT_FLOAT_EQ(corners[k].position.z, point < 8 ? 0.0005f : -0.0005f) << "scale 0.01";
        }
    }
    // Triangle 8 is the first of quad 4, whose first corner is point 4 with bytes (232, 250). The
    // value is spelled out here so that the check does not lean on the tables above.
    EXPECT_EQ(static_cast<uint32_t>(display.drawList.texturedTriangles.items[8].v[0].flags),
              (232u << 24) | (250u << 16) | 12u)
        << "point 4 opens the fifth side";
    EndFrame();
}

TEST_F(fxObjVectrexCardGl, UntexturedItDrawsOutlinesAndLoadsNothingUntilTheNextStart) {
    // Taking green out turns the colour into (1, 0, 1), so the check below proves that the
    // outlines follow the attribute.
    auto sequence = PlayOneFrame(Tracks({Camera(), Item("fxObjVectrexCard", R"("Textured": false, "Color.g": 0)")}));
    fxObjVectrexCard& card = FirstOf<fxObjVectrexCard>(*sequence);
    EXPECT_EQ(DefaultDisplay().drawList.triangles.count, 28);
    EXPECT_EQ(DefaultDisplay().drawList.texturedTriangles.count, 0);
    for (const VectorTriangle& t : DrawnTriangles())
        for (const VectorVertex& v : t.v) {
            EXPECT_EQ(v.color, glm::vec3(1, 0, 1));
            // The discard-line bit is masked off because a triangle may carry it. Whatever remains
            // would be a mapping bit, a transparency code or a fill with the corner's own colour.
            EXPECT_EQ(v.flags & ~PTF_TRIANGLE_DISCARDLINE, 0) << "opaque, filled with the back colour";
        }
    EXPECT_EQ(card.texture.GetImage(), nullptr);
    EXPECT_TRUE(card.texture.params.fileName.empty());
    EndFrame();

    // Switched on while playing: textured quads of an empty texture.
    card.Textured = true;
    // A further frame of the same sequence, with no new start in between. The choice between
    // textured and outlined faces is therefore made while playing, whereas the picture is loaded
    // at the start.
    PlayFrame(*sequence, 1.0f / 60);
    ASSERT_EQ(DefaultDisplay().drawList.texturedTriangles.count, 28);
    // There is one texture setup per triangle, hence 28 of them, and texture 0 means that none is
    // bound.
    for (int k = 0; k < 28; ++k) EXPECT_EQ(DefaultDisplay().drawList.textureSetups[static_cast<size_t>(k)].texture, 0u);
    EXPECT_EQ(card.texture.GetImage(), nullptr);
    EndFrame();
}
