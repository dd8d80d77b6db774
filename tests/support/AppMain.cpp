// Tests that start the application themselves: no shared window here, each
// test owns GLFW from Init to teardown.
#include "support/TestArchive.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UseTestArchive();
    return RUN_ALL_TESTS();
}
