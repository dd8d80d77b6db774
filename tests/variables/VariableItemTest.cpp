/*
 * Checks how a variable turns its name list into elements, how names lead to elements and
 * components and back, and what reads give at indices the values do not hold. Float variables
 * stand for one component per element, colours for three, and the 3D texture variable for one that
 * owns a texture. Lookups by name may hand out an index beyond the element count, so the readers
 * are tested with such indices and must answer zeros themselves. Each test builds its variables
 * directly, without the manager's list.
 */
#include "nimbar/variables/VariableItem.h"

#include "nimbar/render/texture/Texture.h"
#include "nimbar/variables/VariableColor.h"
#include "nimbar/variables/VariableFloat.h"
#include "nimbar/variables/VariableTexture3d.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace {

// Element e holds e + 1, component k of a colour e + 1 + k / 10.
void FillValues(VariableItem& v) {
    // Both divisions by the component count are on integers, before the casts. Float 4 of a colour
    // gives 4 / 3 + 1 = 2 and 4 % 3 = 1, so 2.1.
    for (int64_t i = 0; i < v.GetFloatCount(); ++i)
        v.values[i] = static_cast<float>(i / v.componentsPerElement + 1) +
                      static_cast<float>(i % v.componentsPerElement) / 10.0f;
}

} // namespace

// A leading = gives a count of unnamed elements, otherwise | separates names. An empty name
// becomes # and its own index, also after a trailing separator, and a count below one still leaves
// one element.
TEST(VariableItem, BuildsElementNamesFromANameList) {
    struct Case {
        const char* nameList;
        std::vector<std::string> names;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"=3", {"#0", "#1", "#2"}},
             {"=0", {"#0"}},
             {"=-3", {"#0"}},
             {"x|", {"x", "#1"}},
             {"a||c", {"a", "#1", "c"}},
             {"", {"#0"}},
             {"fog|sky", {"fog", "sky"}},
         }) {
        SCOPED_TRACE(c.nameList);
        VariableFloat v("V", c.nameList);
        EXPECT_EQ(v.elementNames, c.names);
        EXPECT_EQ(v.elementCount, static_cast<int32_t>(c.names.size()));
        // The size is in bytes, four per float: three names give 12.
        EXPECT_EQ(v.valueSize, static_cast<int64_t>(c.names.size()) * 4);
    }
}

// With prefixed set, the name must start with the variable's own name; without it, the name starts
// at the element. A bare variable name means element 0 and a component suffix is ignored. -1 means
// not found, but a bracketed number comes back unchecked, so another result is no promise that the
// element exists.
TEST(VariableItem, FindsElementsByEveryNameForm) {
    struct Case {
        const char* name;
        bool prefixed;
        int32_t element;
    };
    VariableFloat v("V", "fog|sky");
    for (const Case& c : std::initializer_list<Case>{
             {"V", true, 0},
             {"V.fog", true, 0},
             {"V.fog.x", true, 0},
             {"V.sky", true, 1},
             {"V[2]", true, 2},     // not compared with the count
             {"V[1].x", true, 1},
             {"V[-2]", true, -2},   // as written: readers treat it as outside
             {"V[", true, -1},
             {"V[]", true, -1},
             {"V[abc]", true, -1},
             {"V[99999999999]", true, -1},
             {"V2", true, -1},
             {"V.none", true, -1},
             {"W.fog", true, -1},
             {"", true, -1},
             {"fog", false, 0},
             {"sky.x", false, 1},
             {"[1]", false, 1},
             {"V.fog", false, -1},
             {"", false, -1},
         }) {
        SCOPED_TRACE(testing::Message() << c.name << (c.prefixed ? " prefixed" : ""));
        EXPECT_EQ(v.FindElement(c.name, c.prefixed), c.element);
    }
}

// The component is the element times the components per element, plus the place of the suffix
// letter: outliner.b is 1 x 3 + 2 = 5. Negative elements become -1 here, unlike in FindElement,
// while V[4] stays 4 with two elements. 2147483647 x 3 does not fit 32 bits, so it must be refused
// and not wrap.
TEST(VariableItem, FindsComponentsOfOneAndOfThreeComponentElements) {
    struct Case {
        const char* name;
        int32_t component;
    };
    VariableFloat floats("V", "fog|sky");
    for (const Case& c : std::initializer_list<Case>{{"V", 0}, {"V.sky", 1}, {"V[4]", 4}, {"V[-2]", -1}, {"V.x", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(floats.FindComponent(c.name), c.component);
    }
    VariableColor colours("Abstract_Col", "fog|outliner");
    for (const Case& c : std::initializer_list<Case>{{"Abstract_Col", 0},
                                                     {"Abstract_Col.fog", 0},
                                                     {"Abstract_Col.fog.g", 1},
                                                     {"Abstract_Col.outliner", 3},
                                                     {"Abstract_Col.outliner.b", 5},
                                                     {"Abstract_Col.fog.x", -1},
                                                     {"Abstract_Col[-1]", -1},
                                                     {"Abstract_Col[2147483647]", -1}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colours.FindComponent(c.name), c.component);
    }
}

TEST(VariableItem, NamesElementsAndComponents) {
    VariableFloat floats("V", "fog|sky");
    VariableColor colours("C", "fog|sky");
    EXPECT_EQ(floats.GetElementName(1, true), "V.sky");
    EXPECT_EQ(floats.GetElementName(1, false), "sky");
    // An index without a name falls back to the bracket form, which carries the variable's name
    // even when no prefix was asked for.
    EXPECT_EQ(floats.GetElementName(2, true), "V[2]");
    EXPECT_EQ(floats.GetElementName(-1, false), "V[-1]");
    EXPECT_EQ(floats.GetComponentName(1, true), "V.sky");
    // Component 4 is element 4 / 3 = 1, sky, and letter 4 % 3 = 1, g. Floats have one component,
    // so their names get no letter.
    EXPECT_EQ(colours.GetComponentName(4, true), "C.sky.g");
    EXPECT_EQ(colours.GetComponentName(2, false), "fog.b");
    EXPECT_EQ(colours.GetTooltip(), "(HSV format)");
    EXPECT_EQ(floats.GetTooltip(), "");
}

// Indices from names are unchecked: every read checks them itself.
TEST(VariableItem, ReadsOutsideTheValuesGiveZeros) {
    VariableFloat floats("V", "=4");
    VariableColor colours("C", "=2");
    FillValues(floats);
    FillValues(colours);
    struct Case {
        int32_t index;
        float value;
    };
    // 0x40000000 times four bytes is 2^32, which is 0 in 32-bit arithmetic: a range check on a
    // wrapped offset would take it for element 0.
    for (const Case& c : std::initializer_list<Case>{
             {0, 1.0f}, {3, 4.0f}, {4, 0.0f}, {-1, 0.0f}, {-2, 0.0f}, {INT_MAX, 0.0f}, {INT_MIN, 0.0f}, {0x40000000, 0.0f}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(floats.GetFloat(c.index), c.value);
        EXPECT_EQ(floats.GetInt(c.index), 0); // no class has integer values
    }
    using Triple = std::array<float, 3>;
    EXPECT_EQ(colours.GetTriple(1), (Triple{2.0f, 2.1f, 2.2f}));
    for (int32_t e : {2, -1, INT_MAX, INT_MIN}) EXPECT_EQ(colours.GetTriple(e), (Triple{0, 0, 0})) << e;
    // Floats 3..5 of four: the whole triple must lie inside.
    EXPECT_EQ(floats.GetTriple(0), (Triple{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(floats.GetTriple(1), (Triple{0, 0, 0}));
}

TEST(VariableItem, CopiesAsManyFloatsAsTheValuesHold) {
    VariableFloat floats("V", "=4");
    FillValues(floats);
    struct Case {
        const char* what;
        int32_t count, first;
        std::vector<float> copied; // then -1 where nothing was written
    };
    // The count is cut to what remains after first: five asked from index 2 of four values copies
    // two. A first index outside, or a negative count, copies nothing, and the INT_MAX rows must
    // not overflow when first and count are combined.
    for (const Case& c : std::initializer_list<Case>{
             {"inside", 2, 1, {2, 3, -1, -1, -1}},
             {"past the end", 5, 2, {3, 4, -1, -1, -1}},
             {"first outside", 2, 4, {-1, -1, -1, -1, -1}},
             {"first negative", 2, -1, {-1, -1, -1, -1, -1}},
             {"count negative", -3, 0, {-1, -1, -1, -1, -1}},
             {"huge count", INT_MAX, 0, {1, 2, 3, 4, -1}},
             {"huge first", 1, INT_MAX, {-1, -1, -1, -1, -1}},
         }) {
        SCOPED_TRACE(c.what);
        // One slot more than the variable has values, so a copy running one too far would
        // overwrite the last -1.
        std::vector<float> destination(5, -1.0f);
        floats.CopyFloats(destination.data(), c.count, c.first);
        EXPECT_EQ(destination, c.copied);
    }
}

// The mask has 32 bits, so elements 32 apart share one: 33 marks bit 1, and element 1 then counts
// as used too.
TEST(VariableItem, MarksElementsUsedModulo32) {
    VariableFloat v("V", "=40");
    v.MarkUsed(33);
    EXPECT_TRUE(v.IsUsed(1));
    EXPECT_TRUE(v.IsUsed(33));
    EXPECT_FALSE(v.IsUsed(0));
    v.MarkUsed(-1); // bit 31
    EXPECT_TRUE(v.IsUsed(31));
    EXPECT_EQ(v.usedMask, 0x80000002u);
}

TEST(VariableItem, AnswersATextureOnlyForAnElementItHas) {
    VariableTexture3d noise("Noise");
    VariableFloat floats("V", "=2");
    struct Case {
        int32_t element;
        bool own;
    };
    // Element -1 answers like element 0, with the variable's own texture. Other indices get the
    // address of the shared empty texture, not null.
    for (const Case& c : std::initializer_list<Case>{{0, true}, {-1, true}, {1, false}, {-2, false}, {7, false},
                                                     {INT_MAX, false}, {INT_MIN, false}}) {
        SCOPED_TRACE(c.element);
        EXPECT_EQ(noise.GetTexture(c.element), c.own ? &noise.texture : &Texture::Empty);
        EXPECT_EQ(floats.GetTexture(c.element), &Texture::Empty);
    }
    EXPECT_TRUE(noise.HasTextures());
    EXPECT_FALSE(floats.HasTextures());
}
