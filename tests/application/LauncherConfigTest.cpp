/*
 * Saves the launcher's line through one config object and reads it back through another, checking
 * the JSON file in between.
 */
#include "nimbar/application/LauncherConfig.h"

#include "nimbar/core/JsonRead.h"
#include "support/ScopedWorkingDirectory.h"

#include <gtest/gtest.h>

TEST(LauncherConfig, KeepsTheComposedLineAcrossStartsInItsOwnFile) {
    ScopedWorkingDirectory dir;
    EXPECT_EQ(&LauncherConfig::Get(), &LauncherConfig::Get());
    {
        LauncherConfig first;
        first.LoadFile(); // the first start has no file
        EXPECT_EQ(first.sCmdLine, "");
        first.sCmdLine = " -win -size800x600 -nosync";
        first.SaveFile();
    }
    Json::Value root;
    ASSERT_TRUE(JsonRead::Parse(dir.ReadFile("LauncherConfig.json"), root));
    EXPECT_EQ(root.getMemberNames(), std::vector<std::string>{"LauncherConfig"});
    EXPECT_EQ(root["LauncherConfig"]["sCmdLine"].asString(), " -win -size800x600 -nosync");

    // A new object stands for the next start: it shares no memory with the first, so the line can
    // come only from the file.
    LauncherConfig next;
    next.LoadFile();
    EXPECT_EQ(next.sCmdLine, " -win -size800x600 -nosync");
}
