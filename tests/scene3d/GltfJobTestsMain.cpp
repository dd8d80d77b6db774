// The entry of `gltf_job_tests`: the glTF image jobs' tests over the test
// archive, without the engine's class tables, which that program leaves out.
#include "support/TestArchive.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UseTestArchive();
    return RUN_ALL_TESTS();
}
