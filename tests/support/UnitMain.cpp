/*
 * Prepares the process before RUN_ALL_TESTS, so GoogleTest's flags are parsed by then.
 */
#include "support/TestProcess.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    StartTestProcess(argc, argv);
    return RUN_ALL_TESTS();
}
