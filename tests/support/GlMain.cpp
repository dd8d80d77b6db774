#include "support/GlEnvironment.h"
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

// The whole program also runs as one process, in any order (--gtest_shuffle):
// every test starts from GL's defaults whatever the one before left.
class GlStateReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        if (GlTestWindow()) ResetGlState();
    }
};
} // namespace

int main(int argc, char** argv) {
    StartTestProcess(argc, argv);
    testing::AddGlobalTestEnvironment(new GlEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new GlStateReset);
    return RUN_ALL_TESTS();
}
