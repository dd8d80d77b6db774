// The OBJ and MTL readers on small texts (libraries answered from memory) and
// on real files of other tools in the test archive, and the polygons drawn
// onto a display handed in.
#include "nimbar/scene3d/ObjLoader.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"
#include "nimbar/vector/vectordisplay/VectorDisplay.h"
#include "support/CountOf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <map>
#include <sstream>
#include <string>

namespace {

// What ReadFloat returns, with the sign kept, for a number too large for a float.
constexpr float kMax = std::numeric_limits<float>::max();
const glm::vec3 kWhiteRgb{1, 1, 1};

// Files a test's "mtllib" lines find.
struct Library {
    // The reader hands out views into these strings, so an entry must not be changed or removed
    // while a load is running.
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    ObjLoader::FileReader Reader() {
        // Each path is noted before the search, so asked also lists libraries that are missing. An
        // empty view is the answer for those.
        return [this](const std::string& path) {
            asked.push_back(path);
            const auto found = files.find(path);
            return found == files.end() ? std::string_view{} : std::string_view(found->second);
        };
    }
};

// Without a library the reader comes from `none`, which finds nothing and lives until LoadText has
// returned. The default path appears in the log lines the tests count.
bool Load(ObjLoader& loader, const std::string& text, Library* library = nullptr, const std::string& path = "t.obj") {
    Library none;
    return loader.LoadText(text, path, kWhiteRgb, 1.0f, (library ? library : &none)->Reader());
}

// "name[polygon list] ..." of every mesh, with its material's name after a colon when it has one.
std::string Describe(const ObjLoader& loader) {
    // Each polygon in the list is its corner count followed by that many corner indices, so "[3 0
    // 1 2 3 3 4 5]" is two triangles, over corners 0 to 2 and 3 to 5. Two meshes are parted by a
    // space, and the stream's position tells whether one has been written already.
    std::ostringstream out;
    for (const ObjMesh& mesh : loader.meshes) {
        out << (out.tellp() > 0 ? " " : "") << mesh.name << "[";
        for (size_t i = 0; i < mesh.indices.size(); ++i) out << (i ? " " : "") << mesh.indices[i];
        out << "]";
        if (!mesh.material.name.empty()) out << ":" << mesh.material.name;
    }
    return out.str();
}

// Positions 1 to 3 of a file; tests append their own lines, so a further "v" line becomes position
// 4.
constexpr const char* kTriangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

} // namespace

TEST(ObjLoader, TextRoutinesFindKeywordsArgumentsAndPieces) {
    // The keyword is the first word after any blanks. Arguments lose the blanks at both ends but
    // keep those inside, which matters for names with spaces and for the empty pieces that double
    // spaces leave.
    EXPECT_EQ(ObjLoader::LeadingKeyword("  \tusemtl  red  "), "usemtl");
    EXPECT_EQ(ObjLoader::LeadingKeyword(" \t "), "");
    EXPECT_EQ(ObjLoader::LineArguments("usemtl \t red  one \t"), "red  one");
    EXPECT_EQ(ObjLoader::LineArguments("g"), "");
    using Pieces = std::vector<std::string_view>;
    EXPECT_EQ(ObjLoader::SplitAt("a//b", '/'), (Pieces{"a", "", "b"}));
    // Empty pieces at the front and in the middle are kept, since "a//b" must show that the middle
    // one is missing. Only the piece after a final separator is dropped, so "/" gives one empty
    // piece and not two.
    EXPECT_EQ(ObjLoader::SplitAt("/a/", '/'), (Pieces{"", "a"}));
    EXPECT_EQ(ObjLoader::SplitAt("", '/'), Pieces{});
    EXPECT_EQ(ObjLoader::SplitAt("/", '/'), Pieces{""});
    std::vector<std::string> lines;
    // The length is given because the literal holds a zero byte: 19 bytes reach the "e" behind it.
    // Without the length the view itself would stop at the zero, and the routine would never meet
    // it.
    ObjLoader::ForEachLine(std::string_view(" a 1\r\n\r\n\tb  \rc\n\nd\0e\n", 19),
                           [&lines](std::string_view line) { lines.emplace_back(line); });
    // A lone carriage return ends a line too, which parts "b" from "c". Blanks around a line are
    // trimmed and empty lines are not passed on.
    EXPECT_EQ(lines, (std::vector<std::string>{"a 1", "b", "c", "d"})) << "a zero byte ends the text";
}

TEST(ObjLoader, NumbersAreReadWithoutTheLocaleAndNeverThrow) {
    struct Case {
        const char* piece;
        float value;
    };
    // The longest beginning that makes a number counts and the rest is ignored: "3.1+e2" stops
    // before the plus, and "1e" drops its unfinished exponent. Too large a value is held at the
    // float limit, whether it still fits a double (1e39) or not (1e400). Too small a value becomes
    // 0, and so does a piece with no number.
    for (const Case& c : std::initializer_list<Case>{{"1", 1},
                                                     {" +2.", 2},
                                                     {"-3.5e1", -35},
                                                     {"3.1+e2", 3.1f},
                                                     {"1e", 1},
                                                     {"2.e+1", 20},
                                                     {"1E2", 100},
                                                     {"", 0},
                                                     {"abc", 0},
                                                     {"/", 0},
                                                     {"1e39", kMax},
                                                     {"-1e39", -kMax},
                                                     {"1e400", kMax},
                                                     {"-1e999", -kMax},
                                                     {"1e-50", 0},
                                                     {"1e-999", 0}}) {
        SCOPED_TRACE(c.piece);
        EXPECT_EQ(ObjLoader::ReadFloat(c.piece), c.value);
    }
    EXPECT_EQ(ObjLoader::ReadInt(" +12/"), 12);
    EXPECT_EQ(ObjLoader::ReadInt("-3"), -3);
    EXPECT_EQ(ObjLoader::ReadInt("x"), 0);
    // Unlike ReadFloat, ReadInt does not clamp but gives 0. OBJ indices count from 1, so a 0 can
    // name nothing, and a face with such an index is refused.
    EXPECT_EQ(ObjLoader::ReadInt("99999999999"), 0) << "beyond int";
}

// Each case compares the whole list of meshes, so a mesh too many, a wrong name or a wrong corner
// all fail. Corner indices start again at 0 in each mesh, which is why both meshes of "two
// objects" read [3 0 1 2].
TEST(ObjLoader, ReadsFacesGroupsAndMaterialsAsTheRulesSay) {
    struct Case {
        const char* what;
        std::string obj;
        const char* meshes;
    };
    // Some results follow from the order of events. Faces before the first group join the mesh
    // that then takes the name A. When a second usemtl splits a group, the part already read
    // becomes A_2 and the last part keeps A. A "group" word right after a "g" without faces yields
    // "unnamed". A face of two corners adds corners 0 and 1 but no polygon, so the next triangle
    // is 2 3 4. With three positions, index -3 is the first.
    for (const Case& c : std::initializer_list<Case>{
             {"one triangle", kTriangle + std::string("f 1 2 3\n"), "[3 0 1 2]"},
             {"no final line break", kTriangle + std::string("f 1 2 3"), "[3 0 1 2]"},
             {"indices from the end", kTriangle + std::string("f -3 -2 -1"), "[3 0 1 2]"},
             {"a quad", kTriangle + std::string("v 1 1 0\nf 1 2 3 4\n"), "[4 0 1 2 3]"},
             {"two objects", kTriangle + std::string("o A\nf 1 2 3\no B\nf 3 2 1\n"), "A[3 0 1 2] B[3 0 1 2]"},
             {"faces before the first group", kTriangle + std::string("f 1 2 3\ng A\nf 1 2 3\n"), "A[3 0 1 2 3 3 4 5]"},
             {"materials split a group", kTriangle + std::string("o A\nusemtl m1\nf 1 2 3\nusemtl m2\nf 1 2 3\n"),
              "A_2[3 0 1 2] A[3 0 1 2]"},
             {"an empty group name", kTriangle + std::string("g\nf 1 2 3\n"), "[3 0 1 2]"},
             {"a group word", kTriangle + std::string("group x\nf 1 2 3\n"), "x[3 0 1 2]"},
             {"a group word after an empty mesh", kTriangle + std::string("g a\ngroup x\nf 1 2 3\n"), "unnamed[3 0 1 2]"},
             {"a group name after a mesh", kTriangle + std::string("g a\nf 1 2 3\ngroup x\nf 1 2 3\n"),
              "a[3 0 1 2] x[3 0 1 2]"},
             {"a face of two corners", kTriangle + std::string("f 1 2\nf 1 2 3\n"), "[3 2 3 4]"},
             {"runs of spaces", "v  1   2  3\nv 0 0 0\nv 0 1 0\nf  1  2   3 \n", "[3 0 1 2]"},
             {"pieces of every form", kTriangle + std::string("vt 0 0\nvn 0 0 1\nf 1/1/1 2//1 3/1\n"), "[3 0 1 2]"}}) {
        SCOPED_TRACE(c.what);
        ObjLoader loader;
        EXPECT_TRUE(Load(loader, c.obj));
        EXPECT_EQ(Describe(loader), c.meshes);
    }
}

TEST(ObjLoader, ATriangleGetsTheNormalOfItsFirstThreeCorners) {
    ObjLoader loader;
    ASSERT_TRUE(Load(loader, kTriangle + std::string("f 1 2 3\n")));
    ASSERT_EQ(loader.corners.size(), 3u);
    // The corners run (0,0,0), (1,0,0), (0,1,0), counter-clockwise seen from +z. The loader's
    // normal is the cross product of third minus first with second minus first, so it points to -z
    // and not to +z. Swapping the factors would turn each computed normal around.
    for (const ObjVertex& corner : loader.corners) EXPECT_EQ(corner.normal, glm::vec3(0, 0, -1));
    // The loader keeps one list for the whole file in the same form as each mesh's own: a count,
    // then the corners.
    EXPECT_EQ(loader.indices, (std::vector<uint32_t>{3, 0, 1, 2}));
    const ObjMesh& mesh = loader.meshes.at(0);
    EXPECT_EQ(mesh.corners.size(), 3u);
    ASSERT_EQ(mesh.displayVertices.size(), 3u);
    EXPECT_EQ(mesh.displayVertices[1].position, glm::vec3(1, 0, 0));
    // Colour and thickness come from the arguments of the load, not from the file; there is one
    // display vertex per corner.
    EXPECT_EQ(mesh.displayVertices[1].color, kWhiteRgb);
    EXPECT_EQ(mesh.displayVertices[1].flags, 0);
    EXPECT_EQ(mesh.displayVertices[1].thickness, 1.0f);
}

TEST(ObjLoader, PiecesOfEachFormTakeTheirCoordinatesAndNormals) {
    ObjLoader loader;
    // The three pieces are the three forms: position/uv/normal, position//normal and position/uv.
    // Two normals exist, so a corner that used the file's normals could be told from one that did
    // not.
    ASSERT_TRUE(Load(loader, kTriangle + std::string("vt 0.25 0.5\nvn 0 0 1\nvn 1 0 0\nf 1/1/1 2//2 3/1\n")));
    const std::vector<ObjVertex>& c = loader.corners;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].uv, glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(c[1].uv, glm::vec2(0, 0)) << "p//n has none";
    EXPECT_EQ(c[2].uv, glm::vec2(0.25f, 0.5f));
    // A p/t piece makes every corner take the face's own normal.
    for (const ObjVertex& corner : c) EXPECT_EQ(corner.normal, glm::vec3(0, 0, -1));

    // The same loader again: the new corners replace the old ones. Now each piece names a normal,
    // so the file's normals are used as they stand and none is computed.
    ASSERT_TRUE(Load(loader, kTriangle + std::string("vn 0 0 1\nvn 1 0 0\nf 1//1 2//2 3//2\n")));
    EXPECT_EQ(loader.corners[0].normal, glm::vec3(0, 0, 1));
    EXPECT_EQ(loader.corners[2].normal, glm::vec3(1, 0, 0));
}

TEST(ObjLoader, AFaceNamingAnEntryTheFileDoesNotHaveIsSkippedWhole) {
    struct Case {
        const char* face;
        bool kept;
    };
    // With three positions, 0, 4 and -4 all miss: -3 is the earliest that counts from the end. An
    // index too large for an int, or letters, reads as 0 and misses too. A uv or normal that does
    // not exist is as bad as a position. In "1/ 2/ 3/" nothing follows the slash, so only the
    // positions count and the face stays.
    for (const Case& c : std::initializer_list<Case>{{"f 1 2 3", true},
                                                     {"f 0 1 2", false},
                                                     {"f 1 2 4", false},
                                                     {"f -4 1 2", false},
                                                     {"f 1 2 99999999999", false},
                                                     {"f 1/2 2/1 3/1", false},
                                                     {"f 1//2 2//1 3//1", false},
                                                     {"f /", false},
                                                     {"f 1/ 2/ 3/", true},
                                                     {"f x y z", false}}) {
        SCOPED_TRACE(c.face);
        Log::Get().Clear();
        // The first face in the text is good, so each case has something to load; only the second
        // face is on trial.
        ObjLoader loader;
        // One texture coordinate and one normal: a second names none.
        Load(loader, kTriangle + std::string("vt 0 0\nvn 0 0 1\nf 1 2 3\n") + c.face + "\n");
        // A refused face leaves no corners behind, not even those of its good pieces: "f 1 2 4"
        // gives 3 corners and not 5. Otherwise the corner numbers of later faces would shift.
        EXPECT_EQ(loader.corners.size(), c.kept ? 6u : 3u);
        EXPECT_EQ(Describe(loader), c.kept ? "[3 0 1 2 3 3 4 5]" : "[3 0 1 2]");
        // The loader counts refused faces and reports them in one line for the load, not in one
        // line per face.
        EXPECT_EQ(CountOf(Log::Get().GetText(), "[ObjLoader] t.obj: 1 faces name entries the file does not have\n"),
                  c.kept ? 0 : 1);
    }
}

TEST(ObjLoader, ShortAndEmptyNumberPiecesReadZero) {
    ObjLoader loader;
    // Lines without values still add an entry. The bare "v" is position 3 and the bare "vt" is
    // coordinate 2; if they were dropped, the face would name entries that do not exist and be
    // refused. In "vt 1  2" the pieces are 1, empty and 2, so v reads the empty one and the 2 is
    // ignored.
    ASSERT_TRUE(Load(loader, "v 1\nv 2 3\nvt 1  2\nvt\nv\nf 1/1 2/2 3/2\n"));
    ASSERT_EQ(loader.corners.size(), 3u);
    EXPECT_EQ(loader.corners[0].position, glm::vec3(1, 0, 0));
    EXPECT_EQ(loader.corners[1].position, glm::vec3(2, 3, 0));
    EXPECT_EQ(loader.corners[2].position, glm::vec3(0, 0, 0));
    EXPECT_EQ(loader.corners[0].uv, glm::vec2(1, 0)) << "two spaces leave an empty piece";
    EXPECT_EQ(loader.corners[1].uv, glm::vec2(0, 0));
}

TEST(ObjLoader, MaterialsComeFromLibrariesBesideTheFile) {
    Library library;
    library.files["meshes/x.mtl"] = "newmtl m1\nKd 1 0 0\nnewmtl m2\nKd 0 1 0\n";
    library.files["lib/x.mtl"] = "newmtl top\n";
    ObjLoader loader;
    // The library's name is joined to the folder of the OBJ path: "x.mtl" beside
    // "meshes/scene.obj" is "meshes/x.mtl", and "lib/x.mtl" beside "s.obj" stays as it is.
    ASSERT_TRUE(Load(loader, kTriangle + std::string("mtllib x.mtl\no A\nusemtl m1\nf 1 2 3\nusemtl m2\nf 1 2 3\n"),
                     &library, "meshes/scene.obj"));
    EXPECT_EQ(Describe(loader), "A_2[3 0 1 2]:m1 A[3 0 1 2]:m2");
    EXPECT_EQ(loader.meshes[0].material.Kd, glm::vec3(1, 0, 0));
    ASSERT_TRUE(Load(loader, kTriangle + std::string("mtllib lib/x.mtl\nusemtl top\nf 1 2 3\n"), &library, "s.obj"));
    EXPECT_EQ(Describe(loader), "[3 0 1 2]:top");
    // One Library serves both loads, so the list covers both. It holds nothing else, so no second
    // place is tried when the first one answers.
    EXPECT_EQ(library.asked, (std::vector<std::string>{"meshes/x.mtl", "lib/x.mtl"}));
    // Names without a material, and a library that is missing or not ".mtl", leave materials empty.
    ASSERT_TRUE(Load(loader, kTriangle + std::string("mtllib gone.mtl\nmtllib x.txt\nusemtl m9\nf 1 2 3\n"), &library));
    EXPECT_EQ(Describe(loader), "[3 0 1 2]");
    // Still m1, m2 and top: materials stay in the loader from one load to the next, and the last
    // load added none.
    EXPECT_EQ(loader.materials.size(), 3u);
}

// One library named by a hundred "mtllib" lines, under two spellings of its
// path that give the same bytes: each path is looked up once and the bytes
// are read once, not once a line.
TEST(ObjLoader, ALibraryNamedAgainAndAgainIsReadOnce) {
    std::string library;
    // Built in full before the reader hands out views of it, since appending could move the bytes.
    for (int i = 0; i < 100; ++i) library += "newmtl m" + std::to_string(i) + "\n";
    std::vector<std::string> asked;
    const ObjLoader::FileReader sameBytes = [&](const std::string& path) {
        asked.push_back(path);
        return std::string_view(library);
    };
    std::string text = kTriangle;
    for (int i = 0; i < 50; ++i) text += "mtllib x.mtl\nmtllib X.mtl\n";
    ObjLoader loader;
    ASSERT_TRUE(loader.LoadText(text + "usemtl m99\nf 1 2 3\n", "t.obj", kWhiteRgb, 1.0f, sameBytes));
    // Paths are compared with their case, so the two spellings count as two files and both are
    // looked up.
    EXPECT_EQ(asked, (std::vector<std::string>{"x.mtl", "X.mtl"}));
    // 100 and not 200: the second path gave bytes already read, so its materials were not added
    // again. The mesh uses m99, the library's last, which shows that the one reading went through
    // to the end.
    EXPECT_EQ(loader.materials.size(), 100u);
    EXPECT_EQ(Describe(loader), "[3 0 1 2]:m99");
}

// A library of more materials than a model keeps: the first kMaxMaterials
// stay, one line says how many were left out, and no later library is read.
TEST(ObjLoader, MaterialsStopAtTheLimitWithOneLogLine) {
    Library library;
    std::string& big = library.files["big.mtl"];
    // Ten more than the limit of 65536, so the last one kept is m65535 and the log line must say
    // 10.
    for (size_t i = 0; i < ObjLoader::kMaxMaterials + 10; ++i) big += "newmtl m" + std::to_string(i) + "\n";
    library.files["late.mtl"] = "newmtl late\n";
    ObjLoader loader;
    Log::Get().Clear();
    const std::string text = kTriangle + std::string("mtllib big.mtl\nmtllib late.mtl\nusemtl m7\nf 1 2 3\n");
    ASSERT_TRUE(Load(loader, text, &library));
    EXPECT_EQ(loader.materials.size(), ObjLoader::kMaxMaterials);
    EXPECT_EQ(loader.materials.back().name, "m" + std::to_string(ObjLoader::kMaxMaterials - 1));
    // Once the limit is reached the next library is not even looked up. The load itself still
    // succeeds, and names among the kept materials, such as m7, still resolve.
    EXPECT_EQ(library.asked, (std::vector<std::string>{"big.mtl"}));
    EXPECT_EQ(Describe(loader), "[3 0 1 2]:m7");
    const std::string log = Log::Get().GetText();
    // The count by prefix alone comes first: it rules out any other line of the loader, which the
    // exact count below would miss.
    EXPECT_EQ(CountOf(log, "[ObjLoader]"), 1) << log;
    EXPECT_EQ(CountOf(log, "[ObjLoader] 10 materials left out: a model keeps at most 65536\n"), 1) << log;
}

TEST(ObjLoader, MaterialTextGivesNamesColoursScalarsAndMaps) {
    ObjLoader loader;
    // A newmtl without a name makes a material called "none". "Ka 0.5 0.5" has two pieces and is
    // skipped, while "Ks 4  5" has three, the middle one empty, and is taken. The last two lines
    // match no keyword: words must agree in full and in case, so "map_Ka2" does not touch map_Ka
    // and "KA" does not touch Ka.
    loader.LoadMaterialText("newmtl\nKa 0.1 0.2 0.3\nnewmtl a\nKa 0.5 0.5\nKd 1 2 3\nKs 4  5\nNs 10\nNi 1.5\nd 0.5\n"
                            "illum 2\nmap_Ka ka.png\nmap_Kd kd.png\nmap_Ks ks.png\nmap_Ns ns.png\nmap_d d.png\n"
                            "bump b.png\nmap_Ka2 no.png\nKA 9 9 9\n");
    ASSERT_EQ(loader.materials.size(), 2u);
    const ObjMaterial& none = loader.materials[0];
    EXPECT_EQ(none.name, "none");
    EXPECT_EQ(none.Ka, glm::vec3(0.1f, 0.2f, 0.3f));
    const ObjMaterial& a = loader.materials[1];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.Ka, glm::vec3(0)) << "two values: the line is skipped";
    EXPECT_EQ(a.Kd, glm::vec3(1, 2, 3));
    EXPECT_EQ(a.Ks, glm::vec3(4, 0, 5)) << "an empty piece reads 0";
    EXPECT_EQ(a.Ns, 10.0f);
    EXPECT_EQ(a.Ni, 1.5f);
    EXPECT_EQ(a.d, 0.5f);
    EXPECT_EQ(a.illum, 2);
    EXPECT_EQ(a.map_Ka, "ka.png");
    EXPECT_EQ(a.map_Kd, "kd.png");
    EXPECT_EQ(a.map_Ks, "ks.png");
    EXPECT_EQ(a.map_Ns, "ns.png");
    EXPECT_EQ(a.map_d, "d.png");
    EXPECT_EQ(a.map_bump, "b.png");

    ObjLoader unnamed;
    // Values before any newmtl are not lost: they open a material whose name stays empty, unlike
    // the "none" of a bare newmtl.
    unnamed.LoadMaterialText("Kd 1 1 1\n");
    ASSERT_EQ(unnamed.materials.size(), 1u);
    EXPECT_EQ(unnamed.materials[0].name, "");
    EXPECT_EQ(unnamed.materials[0].Kd, glm::vec3(1));
}

TEST(ObjLoader, PathsMustEndInTheirExtensionAndAFailedLoadKeepsTheRecord) {
    ObjLoader loader;
    ASSERT_TRUE(Load(loader, kTriangle + std::string("f 1 2 3\n")));
    // The extension must be ".obj" in lower case, with the dot, at the very end of the path.
    for (const char* path : {"t.OBJ", "obj", "t.objx", ""}) {
        SCOPED_TRACE(path);
        // This text has two faces, so if a refused path were loaded after all, the list would show
        // two triangles and not the old one.
        EXPECT_FALSE(Load(loader, kTriangle + std::string("f 1 2 3 \nf 1 2 3\n"), nullptr, path));
        EXPECT_EQ(Describe(loader), "[3 0 1 2]");
    }
    // A false result has two meanings for the old contents. A bad path or an empty text is turned
    // away before anything is cleared, so the earlier load stays. A text that is read but yields
    // no corners, as below, has already replaced it with nothing.
    EXPECT_FALSE(Load(loader, "")) << "no bytes";
    EXPECT_EQ(Describe(loader), "[3 0 1 2]");
    EXPECT_FALSE(loader.LoadMaterials("x.MTL"));
    EXPECT_FALSE(Load(loader, "# nothing\nv 1 2 3\n")) << "no corners: emptied";
    EXPECT_TRUE(loader.meshes.empty());
    // Success depends on corners, not on polygons: two corners make no polygon, yet the load is
    // true with an empty mesh list. Callers must not take true to mean that there is a mesh.
    EXPECT_TRUE(Load(loader, kTriangle + std::string("f 1 2\n"))) << "corners without polygons load";
    EXPECT_TRUE(loader.meshes.empty());
}

TEST(ObjLoader, DrawsEachPolygonAsAFanAroundItsFirstCorner) {
    ObjLoader loader;
    // The quad gives two triangles, the two-corner face none and mesh B one, so three in all.
    ASSERT_TRUE(Load(loader, kTriangle + std::string("v 1 1 0\no A\nf 1 2 3 4\nf 1 2\no B\nf 4 3 2\n")));
    VectorDisplay display;
    // The list gets its room before anything is drawn into it.
    display.drawList.Allocate(VectorDisplay::kInitialListCapacity);
    loader.DrawPolygons(display);
    ASSERT_EQ(display.drawList.triangles.count, 3);
    const auto corner = [&display](int t, int k) {
        return display.drawList.triangles.items[static_cast<size_t>(t)].v[k].position;
    };
    EXPECT_EQ(corner(0, 0), glm::vec3(0, 0, 0));
    EXPECT_EQ(corner(0, 2), glm::vec3(0, 1, 0));
    EXPECT_EQ(corner(1, 0), glm::vec3(0, 0, 0)) << "the second shares the first corner";
    // The fan of corners 0 1 2 3 is (0 1 2) and (0 2 3), so the second triangle runs from the
    // first corner over the third, (0,1,0), to the fourth, (1,1,0).
    EXPECT_EQ(corner(1, 1), glm::vec3(0, 1, 0));
    EXPECT_EQ(corner(1, 2), glm::vec3(1, 1, 0));
    EXPECT_EQ(corner(2, 0), glm::vec3(1, 1, 0)) << "mesh B";
    // A list whose count runs past its end stops the mesh there.
    loader.meshes[0].indices = {3, 0, 1, 2, 4, 0, 1};
    // Without this the new triangles would be added to the three already in the list.
    display.ClearLists();
    loader.DrawPolygons(display);
    // Mesh A draws its first triangle, then meets a count of 4 with only two indices left and
    // stops. Mesh B is not affected and adds its own triangle.
    EXPECT_EQ(display.drawList.triangles.count, 2);
}

// Real files of other tools (assimp's test models), by the rules above.
TEST(ObjLoader, ReadsRealFilesOfOtherTools) {
    ObjLoader spider;
    ASSERT_TRUE(spider.LoadFile("assimp/OBJ/spider.obj", kWhiteRgb, 1.0f));
    ASSERT_EQ(spider.meshes.size(), 19u);
    size_t triangles = 0;
    for (size_t i = 0; i < spider.meshes.size(); ++i) {
        const ObjMesh& mesh = spider.meshes[i];
        size_t polygons = 0;
        // Steps from count to count: a triangle's 3 moves k on by 4. The list has to be well
        // formed, or the walk would read a corner index as a count.
        for (size_t k = 0; k < mesh.indices.size(); k += mesh.indices[k] + 1) ++polygons;
        triangles += polygons;
        // Printed so that all 19 meshes can be looked over in the test's output, though only five
        // are checked by name below.
        std::printf("obj mesh spider.obj %zu %s %zu %s\n", i, mesh.name.c_str(), polygons,
                    mesh.material.name.empty() ? "-" : mesh.material.name.c_str());
    }
    EXPECT_EQ(triangles, 1368u);
    // Three corners per triangle, 4104 in all: corners are not shared between faces, even where
    // the file names the same position.
    EXPECT_EQ(spider.corners.size(), 1368u * 3);
    struct Mesh {
        size_t index;
        const char* name;
        size_t polygons;
        const char* material;
    };
    for (const Mesh& m : std::initializer_list<Mesh>{{0, "HLeib01", 80, "HLeibTex"},
                                                     {1, "OK", 60, "Skin"},
                                                     {2, "Bein1Li", 98, "BeinTex"},
                                                     {12, "Kopf", 90, "Skin"},
                                                     {18, "Duplicate05", 38, "Augentex"}}) {
        SCOPED_TRACE(m.name);
        const ObjMesh& mesh = spider.meshes[m.index];
        EXPECT_EQ(mesh.name, m.name);
        // Four values per triangle, the count and three corners: mesh 0 with 80 polygons has 320.
        EXPECT_EQ(mesh.indices.size(), m.polygons * 4) << "triangles";
        EXPECT_EQ(mesh.material.name, m.material);
    }
    const std::vector<std::string> names = {"Skin", "Brusttex", "HLeibTex", "BeinTex", "Augentex"};
    // At least these five, in the order of the library; more may follow. The check also guards the
    // indexing in the loop.
    ASSERT_GE(spider.materials.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(spider.materials[i].name, names[i]);
    EXPECT_EQ(spider.materials[0].Kd, glm::vec3(0.827451f, 0.792157f, 0.772549f));

    ObjLoader box;
    ASSERT_TRUE(box.LoadFile("assimp/OBJ/box_without_lineending.obj", kWhiteRgb, 1.0f));
    ASSERT_EQ(box.meshes.size(), 1u);
    size_t polygons = 0;
    for (size_t k = 0; k < box.indices.size(); k += box.indices[k] + 1) ++polygons;
    std::printf("obj file box_without_lineending.obj polygons %zu\n", polygons);
    EXPECT_EQ(polygons, 6u);
    // Five values per quad, the count and four corners, 30 in all. A reader that split quads into
    // triangles would give a different number.
    EXPECT_EQ(box.indices.size(), 6u * 5) << "quads";
}

TEST(ObjLoader, ReadsTheFilesOfOtherToolsThatTestReaders) {
    ObjLoader loader;
    Log::Get().Clear();
    ASSERT_TRUE(loader.LoadFile("assimp/invalid/malformed.obj", kWhiteRgb, 1.0f));
    // Four quads remain, and their corners run on from 0 to 15 without a gap, since the refused
    // faces left none behind.
    EXPECT_EQ(Describe(loader), "1[4 0 1 2 3 4 4 5 6 7 4 8 9 10 11 4 12 13 14 15]") << "the faces naming 12 and 0 skipped";
    EXPECT_EQ(CountOf(Log::Get().GetText(),
                      "[ObjLoader] assimp/invalid/malformed.obj: 2 faces name entries the file does not have\n"),
              1);

    ASSERT_TRUE(loader.LoadFile("assimp/invalid/malformed2.obj", kWhiteRgb, 1.0f));
    ASSERT_EQ(loader.meshes.size(), 1u);
    // The name is taken as text, so "-1" is a name like any other and not a number.
    EXPECT_EQ(loader.meshes[0].name, "-1");
    EXPECT_EQ(loader.meshes[0].indices.size(), 5u * 5) << "the face without corners adds nothing";
    EXPECT_EQ(loader.meshes[0].material.name, "") << "no library has its material";

    EXPECT_FALSE(loader.LoadFile("assimp/invalid/empty.obj", kWhiteRgb, 1.0f));
    EXPECT_EQ(loader.meshes.size(), 1u) << "no bytes: the earlier load stays";
    // This file has bytes, so unlike the empty one it does replace the earlier load. A big-endian
    // UTF-16 text has a two-byte mark and then the zero upper half of its first letter, so only
    // two bytes are read, no corners come of them and the load fails with the meshes gone.
    EXPECT_FALSE(loader.LoadFile("assimp/OBJ/box_UTF16BE.obj", kWhiteRgb, 1.0f));
    EXPECT_TRUE(loader.meshes.empty()) << "UTF-16: its third byte ends the text";

    ASSERT_TRUE(loader.LoadFile("assimp/OBJ/multiple_spaces.obj", kWhiteRgb, 1.0f));
    ASSERT_EQ(loader.corners.size(), 3u);
    // The same three numbers in turn at each corner, so an empty piece left by a run of spaces
    // would shift them or read as 0.
    EXPECT_EQ(loader.corners[0].position, glm::vec3(1, 2, 3));
    EXPECT_EQ(loader.corners[1].position, glm::vec3(2, 3, 1));
    EXPECT_EQ(loader.corners[2].position, glm::vec3(3, 1, 2));

    // number_formats.obj, with a face over all of its 15 positions added.
    std::string numbers;
    ASSERT_TRUE(FileSystem::Get().ReadFileToString("assimp/OBJ/number_formats.obj", numbers));
    // The line break comes first in case the file does not end with one. The file's own face
    // already takes corners 0 to 2, so position i of the added face is corner 3 + i.
    ASSERT_TRUE(Load(loader, numbers + "\nf 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\n"));
    // Several positions repeat because the file writes one value in different ways. The comparison
    // is exact, so each spelling has to give the very same float.
    const std::vector<glm::vec3> values = {
        {0, 0, 0},        {1, 2, 3},        {1, 2, 3},        {-1, -2, -3},       {100, 20, 310},
        {100, 20, 310},   {-100, -20, -310}, {100, 20, 3.1f}, {100, 20, 3.1f},    {-100, -20, -3.1f},
        {0.01f, 0.2f, 3.1f}, {0.01f, 0.2f, 3.1f}, {-0.01f, -0.2f, -3.1f}, {1e10f, 20, 3.1e10f}, {100, 20, 310}};
    ASSERT_EQ(loader.corners.size(), 3 + values.size());
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(loader.corners[3 + i].position, values[i]) << "v " << i + 1;

    // Twelve triangles and twelve meshes: each face is split off by its material line. The suffix
    // is the same "_2" every time and is not counted up, so mesh names are not unique, and only
    // the last part keeps the plain name.
    ASSERT_TRUE(loader.LoadFile("assimp/OBJ/cube_usemtl.obj", kWhiteRgb, 1.0f));
    // Its library has no "mtl3".
    EXPECT_EQ(Describe(loader), "cube_2[3 0 1 2] cube_2[3 0 1 2] cube_2[3 0 1 2]:mtl cube_2[3 0 1 2]:mtl "
                                "cube_2[3 0 1 2]:mtl cube_2[3 0 1 2]:mtl2 cube_2[3 0 1 2]:mtl2 cube_2[3 0 1 2]:mtl2 "
                                "cube_2[3 0 1 2]:mtl2 cube_2[3 0 1 2]:mtl cube_2[3 0 1 2]:mtl cube[3 0 1 2]:mtl");
}

TEST(ObjLoader, LoadingTwiceKeepsOneSetOfMeshesAndAppendsTheMaterialsAgain) {
    ObjLoader loader;
    ASSERT_TRUE(loader.LoadFile("assimp/OBJ/spider.obj", kWhiteRgb, 1.0f));
    // Noted before the second load, which doubles it: a library is read once within a load, but a
    // later load reads it again and appends. Code that reloads often has to reckon with the list
    // growing.
    const size_t materials = loader.materials.size();
    ASSERT_TRUE(loader.LoadFile("assimp/OBJ/spider.obj", {1, 0, 0}, 0.5f));
    EXPECT_EQ(loader.meshes.size(), 19u);
    EXPECT_EQ(loader.corners.size(), 1368u * 3);
    EXPECT_EQ(loader.materials.size(), 2 * materials);
    // The second call's colour and thickness are in the vertices, so they were built anew and not
    // kept from the first load.
    EXPECT_EQ(loader.meshes[0].displayVertices[0].color, glm::vec3(1, 0, 0));
    EXPECT_EQ(loader.meshes[0].displayVertices[0].thickness, 0.5f);
}
