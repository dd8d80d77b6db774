#include "nimbar/Loader/LoaderBar.h"

#include "nimbar/core/FileSystem.h"
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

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

// The production's own list, as the build packs it into the production's
// archive. Each of its lines is an entry "file;cost;", so the bar counts
// every cost: the expected total is added up here line by line.
TEST(LoaderBar, TheProductionListCountsEveryEntryInItsTotal) {
    FileSystem production("DataTesmar", ProductionArchivePath());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(production.ReadFileToVector("csv/demo.csv", bytes));
    const std::string list(bytes.begin(), bytes.end());

    int expected = 0, entries = 0;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        SCOPED_TRACE(line);
        const size_t first = line.find(';');
        const size_t second = first == std::string::npos ? first : line.find(';', first + 1);
        ASSERT_NE(second, std::string::npos) << "a line the bar would not count";
        const std::string cost = line.substr(first + 1, second - first - 1);
        ASSERT_FALSE(cost.empty());
        ASSERT_EQ(cost.find_first_not_of("0123456789"), std::string::npos) << "a cost in plain digits";
        expected += std::stoi(cost);
        ++entries;
    }
    EXPECT_GT(entries, 0);
    EXPECT_GT(expected, 0) << "a total of 0 would leave the bar empty";
    EXPECT_EQ(LoaderBar::SumLoadCosts(list.data(), static_cast<int>(list.size())), expected);
}
