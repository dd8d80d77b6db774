#include "support/TestArchive.h"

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
    testing::InitGoogleTest(&argc, argv);
    UseTestArchive();
    testing::AddGlobalTestEnvironment(new GlEnvironment);
    return RUN_ALL_TESTS();
}
