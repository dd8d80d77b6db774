// Tests that start the application themselves: no shared window here, each
// test owns GLFW from Init to teardown.
#include "support/TestProcess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    StartTestProcess(argc, argv);
    return RUN_ALL_TESTS();
}
