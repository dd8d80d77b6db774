#include "support/TestProcess.h"

#include <gtest/gtest.h>

void CreateGlTestWindow();
void DestroyGlTestWindow();

namespace {
class GlEnvironment : public testing::Environment {
public:
    void SetUp() override { CreateGlTestWindow(); }
    void TearDown() override { DestroyGlTestWindow(); }
};
} // namespace

int main(int argc, char** argv) {
    StartTestProcess(argc, argv);
    testing::AddGlobalTestEnvironment(new GlEnvironment);
    return RUN_ALL_TESTS();
}
