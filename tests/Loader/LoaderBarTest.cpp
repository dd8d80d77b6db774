#include "nimbar/Loader/LoaderBar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>

TEST(LoaderBar, TheTotalSumsTheSecondFieldOfLinesWithTwoSemicolons) {
    struct Case {
        const char* list;
        int total;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a;100;x\nb;50;\nc;25", 150}, // the last line has one ";" only
             {"a;100;x\r\nb;50;\r\n\r\n", 150},
             {"file;12 bytes;\n", 12},      // leading digits
             {"no costs here\njust;one\n", 0},
             {"", 0},
             {"a;2147483647;\nb;2147483647;\n", INT_MAX}, // never past the largest int
         }) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(LoaderBar::SumLoadCosts(c.list, static_cast<int>(std::strlen(c.list))), c.total);
    }
}
