/*
 * Checks what opening an SVG image works out without a GPU: its fit to the buffer, pivot and cache
 * markers, colours by class, layers, shape groups and the triangles of cache layers. Most tests
 * build a document with Path, open it through OpenText and read the fields of nanoSVGBase, and
 * those that reuse an object call Clear before the next image. Shapes keep the order of the
 * document, and their ids decide which layer and group they join. Group colours draw on rand() and
 * the messages go to a shared log, so tests of these first seed the one or empty the other.
 */
#include "nimbar/vector/svg/nanoSVGBase.h"

#include "nimbar/core/Log.h"
#include "support/CountOf.h"
#include "support/TestArchive.h"
#include "vector/svg/SvgTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <cstdlib>
#include <string>

namespace {

// Opens `body` (inside a 200 x 100 document drawn 1:1) on a 1920 x 1080 buffer.
int OpenText(nanoSVGBase& svg, const std::string& body) {
    // The document's size gives half extents of 100 and 50 and a centre of (100, 50). release()
    // hands the parsed image over, and the tests take 1 as success.
    return svg.OpenImage(
        ParseSvgText("<svg width=\"200\" height=\"100\" viewBox=\"0 0 200 100\">" + body + "</svg>").release(), 1920,
        1080);
}

std::string Path(const std::string& id, const std::string& d, const std::string& extra = "") {
    return "<path id=\"" + id + "\" d=\"" + d + "\" " + extra + "/>";
}

} // namespace

TEST(nanoSVGBase, FitsTheImageToTheBufferWithAMargin) {
    struct Case {
        float halfWidth, halfHeight;
        int width, height;
        float extent, pixelSize;
    };
    // The larger demand wins, with a margin of a fifth. A half width of 100 gives 120, and 2 x 120
    // / 1920 = 0.125 units for each pixel. In the second case the height rules: 100 x 1.2 x 1920 /
    // 1080 = 213.3, more than the 60 the width asks for.
    for (const Case& c : std::initializer_list<Case>{
             {100, 50, 1920, 1080, 120, 0.125f},
             {50, 100, 1920, 1080, 120 * 1920 / 1080.0f, 2 * 120 * 1920 / 1080.0f / 1920},
             {100, 100, 100, 100, 120 * 100 / 100.0f, 2.4f},
             {0, 0, 1920, 1080, 0, 1},     // an empty image
             {100, 50, 0, 0, 0, 1},        // no buffer
             {100, 0, 1920, 1080, 120, 0.125f},
         }) {
        SCOPED_TRACE(testing::Message() << c.halfWidth << " " << c.halfHeight << " " << c.width << " " << c.height);
        const SvgFit fit = ComputeSvgFit(c.halfWidth, c.halfHeight, c.width, c.height);
        // Where the table has 0, just the pixel size is compared. It must be 1 for an empty image
        // or buffer, never 0 or a division by zero.
        if (c.extent != 0) {
            EXPECT_FLOAT_EQ(fit.horizontalExtent, c.extent);
        }
        EXPECT_FLOAT_EQ(fit.pixelSize, c.pixelSize);
    }
}

TEST(nanoSVGBase, OpensFilesAndLogsThoseItCannot) {
    // Has to come before Open, which is given names inside the test archive.
    UseTestArchive();
    nanoSVGBase svg;
    EXPECT_EQ(svg.Open("svg/groups.svg"), 1);
    ASSERT_NE(svg.image, nullptr);
    EXPECT_FLOAT_EQ(svg.halfWidth, 100.0f);
    EXPECT_FLOAT_EQ(svg.halfHeight, 50.0f);
    EXPECT_EQ(svg.shapeCount, 5);
    EXPECT_EQ(svg.pivot, glm::vec2(30, 40));
    EXPECT_NE(svg.pivotPath, nullptr);
    svg.Clear();
    EXPECT_EQ(svg.image, nullptr);
    EXPECT_TRUE(svg.layers.empty() && svg.groups.empty());

    Log::Get().Clear();
    EXPECT_EQ(svg.Open("svg/missing.svg"), -1);
    // A null name is refused in the same way as a missing file, with the same message, which makes
    // the two counted below.
    EXPECT_EQ(svg.Open(nullptr), -1);
    EXPECT_EQ(svg.image, nullptr);
    EXPECT_EQ(CountOf(Log::Get().GetText(), "Could not open SVG image.\n"), 2);
}

TEST(nanoSVGBase, FindsMarkersOrFallsBackToTheCentre) {
    nanoSVGBase svg;
    ASSERT_EQ(OpenText(svg, Path("a", "M0 0 L1 1") + Path("PIVOT_1", "M5 6 L7 8") + Path("CACHE2", "M0 0 L1 1")), 1);
    // The pivot is the first point of the path whose id begins with PIVOT; its later points don't
    // matter.
    EXPECT_EQ(svg.pivot, glm::vec2(5, 6));
    // The slot is the marker's number less one, so CACHE2 fills slot 1 and the missing CACHE1
    // leaves slot 0 null.
    EXPECT_EQ(svg.cacheShapes[0], nullptr);
    ASSERT_NE(svg.cacheShapes[1], nullptr);
    EXPECT_STREQ(svg.cacheShapes[1]->id, "CACHE2");
    EXPECT_EQ(svg.FindShape("a"), svg.image->shapes);
    // Ids are matched with regard to case.
    EXPECT_EQ(svg.FindShape("A"), nullptr);
    svg.Clear();

    ASSERT_EQ(OpenText(svg, Path("a", "M0 0 L1 1")), 1);
    EXPECT_EQ(svg.pivotPath, nullptr);
    EXPECT_EQ(svg.pivot, glm::vec2(100, 50)) << "the image centre";
}

TEST(nanoSVGBase, ColoursByClassAndSortsShapesIntoLayers) {
    struct Case {
        std::vector<const char*> ids;
        std::vector<const char*> layers;
    };
    // A layer is a run of neighbouring shapes with the same id or the same ENG number, named after
    // its first shape. The order of drawing is kept, so a, b, a makes three layers and the two a's
    // are not joined.
    for (const Case& c : std::initializer_list<Case>{
             {{"ENG1.1", "ENG1.2"}, {"ENG1.1"}},
             {{"a", "a", "b"}, {"a", "b"}},
             {{"a", "b", "a"}, {"a", "b", "a"}},
             {{"ENG1.1", "ENG2.1", "ENG2.2"}, {"ENG1.1", "ENG2.1"}},
             {{"", ""}, {""}},
         }) {
        std::string body;
        for (const char* id : c.ids) body += Path(id, "M0 0 L1 1");
        SCOPED_TRACE(body);
        nanoSVGBase svg;
        ASSERT_EQ(OpenText(svg, body), 1);
        ASSERT_EQ(svg.layers.size(), c.layers.size());
        for (size_t i = 0; i < c.layers.size(); ++i) EXPECT_STREQ(svg.layers[i]->name, c.layers[i]);
        EXPECT_EQ(svg.shapeCount, static_cast<int>(c.ids.size()));
    }

    nanoSVGBase svg;
    ASSERT_EQ(OpenText(svg, Path("ENG1.1", "M0 0 L1 1", "class=\"cls-3\" stroke=\"#00ff00\"") +
                                Path("x", "M0 0 L1 1", "class=\"cls-9\" stroke=\"#00ff00\"") +
                                Path("PIVOT", "M0 0 L1 1") + Path("CACHE3", "M0 0 L1 1") + Path("layer_2x", "M0 0 L1 1")),
              1);
    const SvgShape* shape = svg.image->shapes;
    // Stored as alpha, blue, green, red from the highest byte down. The class replaces the green
    // stroke written in the file.
    EXPECT_EQ(shape->stroke.color, 0xff6393cdu) << "red 205, green 147, blue 99";
    EXPECT_EQ(shape->stroke.type, SvgPaintKind_Color);
    EXPECT_EQ(shape->next->stroke.color, 0xff00ff00u) << "an unknown class keeps the file's colour";
    ASSERT_EQ(svg.layers.size(), 5u);
    EXPECT_EQ(svg.layers[0]->groupPrefix, 1);
    EXPECT_EQ(svg.layers[1]->visible, 1);
    EXPECT_EQ(svg.layers[2]->visible, 0) << "PIVOT";
    EXPECT_EQ(svg.layers[3]->cache, 1);
    EXPECT_EQ(svg.layers[3]->thirdCache, 1);
    EXPECT_EQ(svg.layers[4]->visible, 0) << "Layer_2 in any case, last layer too";
    EXPECT_EQ(svg.hasCache, 1);
}

TEST(nanoSVGBase, GathersNumberedShapeGroupsDrawingFourRandomNumbersEach) {
    constexpr unsigned kSeed = 1234;
    // The first 40 values are recorded, and each case below seeds again with the same number, so
    // rand() replays this sequence while the image opens.
    std::srand(kSeed);
    std::vector<int> sequence;
    for (int i = 0; i < 40; ++i) sequence.push_back(std::rand());
    struct Case {
        std::string body;
        std::vector<std::vector<const char*>> groups;
        int draws;
    };
    // The draws come in lots of four: 24 for three groups, 12 for one and 4 for none, so attempts
    // that find no group draw as well. A group needs its ".1" shape, and the numbering must have
    // no gap: without ENG2.1, ENG3.1 is not reached.
    for (const Case& c : std::initializer_list<Case>{
             {Path("ENG1.1", "M0 0 L4 0 L2 1") + Path("ENG1.2", "M0 0 L1 0") + Path("ENG1.1-2", "M0 0 L1 0") +
                  Path("ENG2.1", "M0 0 L1 0"),
              {{"ENG1.1", "ENG1.2"}, {"ENG1.1-2"}, {"ENG2.1"}},
              24},
             {Path("ENG1.2", "M0 0 L1 0"), {}, 4},
             {Path("ENG1.1", "M0 0 L1 0") + Path("ENG3.1", "M0 0 L1 0"), {{"ENG1.1"}}, 12},
         }) {
        SCOPED_TRACE(c.body);
        std::srand(kSeed);
        nanoSVGBase svg;
        ASSERT_EQ(OpenText(svg, c.body), 1);
        // The next value equals entry `draws` of the sequence when opening took exactly that many
        // values before it.
        EXPECT_EQ(std::rand(), sequence[c.draws]) << "rand() drawn " << c.draws << " times";
        ASSERT_EQ(svg.groups.size(), c.groups.size());
        for (size_t g = 0; g < c.groups.size(); ++g) {
            ASSERT_EQ(svg.groups[g]->shapes.size(), c.groups[g].size());
            for (size_t s = 0; s < c.groups[g].size(); ++s) {
                EXPECT_STREQ(svg.groups[g]->shapes[s]->id, c.groups[g][s]);
                EXPECT_EQ(svg.groups[g]->shapes[s]->group, svg.groups[g].get());
            }
            // A group carries the id of its last shape, whereas a layer carries that of its first.
            EXPECT_STREQ(svg.groups[g]->name, c.groups[g].back());
        }
    }
    // The first group's circle: around (0, 0), (4, 0), (2, 1) and the controls of its lines.
    std::srand(kSeed);
    nanoSVGBase svg;
    ASSERT_EQ(OpenText(svg, Path("ENG1.1", "M0 0 L4 0 L2 1")), 1);
    ASSERT_EQ(svg.groups.size(), 1u);
    // (0, 0) and (4, 0) are farthest apart, so they span the circle: centre (2, 0), radius 2. The
    // point (2, 1) is 1 from the centre and does not widen it.
    EXPECT_NEAR(svg.groups[0]->circle[0], 2.0f, 1e-5f);
    EXPECT_NEAR(svg.groups[0]->circle[1], 0.0f, 1e-5f);
    EXPECT_NEAR(svg.groups[0]->circle[2], 2.0f, 1e-5f);
    // The first of the group's four draws gives this colour component in steps of a thousandth,
    // and the fourth decides the flag by being even.
    EXPECT_FLOAT_EQ(svg.groups[0]->color[0], static_cast<float>(sequence[0] % 1000) / 1000.0f);
    EXPECT_EQ(svg.groups[0]->flag, sequence[3] % 2 == 0);
}

TEST(nanoSVGBase, GroupsSixtyThousandShapesInLinearTime) {
    std::string body;
    // Searching the list from its start for each id would take about 60000 x 60000 / 2 = 1.8
    // billion comparisons. There is no time check, so such a slowdown would show as a very long
    // run.
    for (int i = 1; i <= 60000; ++i) body += "<line id=\"ENG1." + std::to_string(i) + "\" x2=\"1\"/>";
    nanoSVGBase svg;
    ASSERT_EQ(OpenText(svg, body), 1);
    ASSERT_EQ(svg.groups.size(), 1u);
    EXPECT_EQ(svg.groups[0]->shapes.size(), 60000u);
    EXPECT_STREQ(svg.groups[0]->name, "ENG1.60000");
    EXPECT_EQ(svg.layers.size(), 1u) << "one ENG1 run";
}

TEST(nanoSVGBase, TriangulatesCacheLayersWithTheirHole) {
    const std::string square = "M0 0 L100 0 L100 100 L0 100 Z";
    const std::string hole = "M25 25 L75 25 L75 75 L25 75 Z";
    for (const char* id : {"CACHE1", "CACHE3"}) {
        SCOPED_TRACE(id);
        const bool swapped = std::string(id) == "CACHE3";
        // Paths are listed newest first, so the first ring is the last subpath:
        // the outline comes last, except in CACHE3, whose rings swap.
        const std::string d = swapped ? square + " " + hole : hole + " " + square;
        nanoSVGBase svg;
        ASSERT_EQ(OpenText(svg, Path(id, d)), 1);
        const SvgLayerRecord& record = *svg.layers[0];
        ASSERT_EQ(record.cache, 1);
        // Vertices are x, y pairs, so entry 2 is the x of the second point: 100 on the outline,
        // where the hole would give 75.
        EXPECT_FLOAT_EQ(record.vertices[2], 100.0f) << "the outline's points come first";
        ASSERT_EQ(record.vertices.size(), 2u * 12u) << "two rings of 6 points: start, 4 corners, start again";
        EXPECT_EQ(record.indexType, static_cast<uint32_t>(0x1403)) << "GL_UNSIGNED_SHORT";
        EXPECT_EQ(record.indexCount, static_cast<int>(record.indices16.size()));
        // Joining the hole to the outline by a cut there and back makes one ring of 4 + 4 + 2 = 10
        // corners, and a ring of n corners splits into n - 2 triangles.
        EXPECT_EQ(record.indexCount, 8 * 3) << "a square ring around a square hole";
        EXPECT_EQ(record.vertexArray, 0u) << "no GPU objects before the upload";
    }
}

TEST(nanoSVGBase, CacheLayersShareOneTriangulationBudgetPerOpen) {
    // A ring of 500 scattered points crosses itself all over and spends
    // whatever it is given; the square after it needs next to nothing.
    std::mt19937 random(7);
    // The fixed seed gives the same tangle on every run, so the work it takes does not vary
    // between runs.
    std::string tangle = "M0 0";
    for (int k = 0; k < 500; ++k) tangle += " L" + std::to_string(random() % 200) + " " + std::to_string(random() % 100);
    const std::string body = Path("CACHE1", tangle + " Z") + Path("CACHE2", "M0 0 L100 0 L100 100 L0 100 Z");
    struct Case {
        int64_t budget;
        int squareTriangles;
        int logged;
    };
    // With the default budget both layers are served and the square gets its 2 triangles. With
    // 20000 the tangle, which comes first, uses everything up, so the square gets none and one
    // message is logged.
    for (const Case& c : std::initializer_list<Case>{{kSvgMaxTriangulationWork, 2, 0}, {20000, 0, 1}}) {
        SCOPED_TRACE(c.budget);
        Log::Get().Clear();
        nanoSVGBase svg;
        // Set before opening, because the triangulation is done inside OpenImage.
        svg.maxTriangulationWork = c.budget;
        ASSERT_EQ(OpenText(svg, body), 1);
        ASSERT_EQ(svg.layers.size(), 2u);
        EXPECT_GT(svg.layers[0]->indexCount, 0) << "the tangle is filled in part";
        EXPECT_EQ(svg.layers[1]->indexCount, 3 * c.squareTriangles);
        EXPECT_EQ(CountOf(Log::Get().GetText(), "[SVG] triangulation budget spent"), c.logged);
    }
}
