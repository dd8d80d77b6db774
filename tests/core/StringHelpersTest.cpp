/*
 * Checks small text helpers at their edges: empty input, no match, and numbers at or beyond the
 * limits of int. Some edit the string in place and report how many characters they removed, others
 * only inspect it or return a part. The two integer parsers differ in what they do with text that
 * holds no usable number.
 */
#include "nimbar/core/StringHelpers.h"

#include <gtest/gtest.h>

#include <climits>

TEST(StringHelpers, TrimAndTruncateReportWhatTheyRemoved) {
    struct Case {
        std::string in;
        // A plain function pointer is enough because the lambdas below capture nothing. They give
        // both helpers one signature, with '|' fixed as the character for the truncation.
        int (*op)(std::string&);
        std::string out;
        int removed;
    };
    auto bang = [](std::string& s) { return TrimLeadingBang(s); };
    auto bar = [](std::string& s) { return TruncateAtChar(s, '|'); };
    // Each case is taken by value because the operation edits c.in, and the elements of an
    // initializer list are const.
    for (Case c : std::initializer_list<Case>{{"!!a!", bang, "a!", 2},
                                              {"!!!", bang, "", 3},
                                              {"", bang, "", 0},
                                              {"a!", bang, "a!", 0},
                                              {"name|rest", bar, "name", 5},
                                              {"name", bar, "name", 0},
                                              {"|", bar, "", 1}}) {
        SCOPED_TRACE(c.in);
        // This call changes c.in, so it has to come before the comparison with c.out. The count
        // includes the separator: cutting "name|rest" to "name" removes 5 characters.
        EXPECT_EQ(c.op(c.in), c.removed);
        EXPECT_EQ(c.in, c.out);
    }
}

TEST(StringHelpers, MatchesSuffixesPathCharsAndParentheses) {
    EXPECT_TRUE(EndsWithNoCase("IMAGE.PNG", ".png"));
    EXPECT_FALSE(EndsWith("IMAGE.PNG", ".png"));
    EXPECT_TRUE(EndsWith("a.png", ".png"));
    EXPECT_TRUE(EndsWith("", ""));
    EXPECT_TRUE(EndsWith("abc", ""));
    // A text shorter than the suffix cannot end with it.
    EXPECT_FALSE(EndsWithNoCase("ng", ".png"));

    EXPECT_TRUE(ContainsPathChars("a.b"));
    EXPECT_TRUE(ContainsPathChars("a[0]"));
    EXPECT_FALSE(ContainsPathChars("Group/Leaf"));

    struct Case {
        const char* in;
        const char* out;
    };
    // The result runs from the first '(' to the next ')' after it. In "a)b(c" the only ')' comes
    // before the '(', so nothing is found, and "(a)(b)" gives only its first pair.
    for (const Case& c : std::initializer_list<Case>{{"Forced Ratio 4/3  (-ratio4/3)", "-ratio4/3"},
                                                     {"a)b(c", ""},
                                                     {"x(y", ""},
                                                     {"()", ""},
                                                     {"(a)(b)", "a"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ExtractParenthesized(c.in), c.out);
    }
}

TEST(StringHelpers, ReplaceAllResumesAfterTheInsertedText) {
    std::string s = "a///b";
    ReplaceAll(s, "//", "/");
    // The first two slashes become one and the search goes on at the third, which has no partner.
    // The new "//" in the result is not looked at again.
    EXPECT_EQ(s, "a//b"); // one left-to-right pass
    s = "aaa";
    // The replacement contains the searched text. Searching the inserted text again would find
    // another "a" each time and never end.
    ReplaceAll(s, "a", "aa");
    EXPECT_EQ(s, "aaaaaa");
}

TEST(StringHelpers, ParseLeadingIntReadsLikeADecimalConversionButSaturates) {
    struct Case {
        const char* in;
        int out;
    };
    // Reading stops at the first character that is not a digit, so "1000x700" gives 1000. Text
    // without a leading number gives 0, and a number beyond the range gives the nearest limit, so
    // neither result tells the caller that something was wrong.
    for (const Case& c : std::initializer_list<Case>{{"1000x700", 1000},
                                                     {"-5x100", -5},
                                                     {"abc", 0},
                                                     {"", 0},
                                                     {"99999999999x480", INT_MAX},
                                                     {"-99999999999", INT_MIN},
                                                     {"2147483647", INT_MAX},
                                                     {"-2147483648", INT_MIN}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ParseLeadingInt(c.in), c.out);
    }
}

TEST(StringHelpers, TryParseLeadingIntRefusesTextWithoutDigitsAndNumbersBeyondInt) {
    struct Case {
        const char* in;
        bool parsed;
        int out; // when parsed
    };
    // Success is reported apart from the value, so 0 and INT_MAX are not ambiguous here. Leading
    // space and a plus sign are accepted, but a sign without digits, a null pointer and
    // 2147483648, one above INT_MAX, are refused.
    for (const Case& c : std::initializer_list<Case>{{"7]", true, 7},
                                                     {"-2]", true, -2},
                                                     {" +12abc", true, 12},
                                                     {"2147483647", true, INT_MAX},
                                                     {"-2147483648", true, INT_MIN},
                                                     {"2147483648", false, 0},
                                                     {"-2147483649", false, 0},
                                                     {"99999999999999999999", false, 0},
                                                     {"]", false, 0},
                                                     {"-", false, 0},
                                                     {"", false, 0},
                                                     {nullptr, false, 0}}) {
        SCOPED_TRACE(c.in ? c.in : "null");
        // A refused parse must leave this value in place.
        int value = 12345;
        EXPECT_EQ(TryParseLeadingInt(c.in, value), c.parsed);
        EXPECT_EQ(value, c.parsed ? c.out : 12345);
    }
}
