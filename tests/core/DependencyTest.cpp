#include "nimbar/core/Dependency.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records which used objects told it they were going away.
class User : public Dependency {
public:
    explicit User(std::vector<const Dependency*>& released_) : released(released_) {}
    void OnDependencyReleased(Dependency* gone) override {
        // The released object's Dependency part is still alive here.
        EXPECT_FALSE(gone->GetDependents().empty());
        released.push_back(gone);
    }
    std::vector<const Dependency*>& released;
};

} // namespace

TEST(Dependency, LinksBothSidesOnceInLinkOrder) {
    std::vector<const Dependency*> released;
    Dependency a, b;
    User user(released);
    user.AddDependency(&a);
    user.AddDependency(&b);
    user.AddDependency(&a);
    user.AddDependency(nullptr);
    EXPECT_EQ(user.GetDependencies(), (std::vector<Dependency*>{&a, &b}));
    EXPECT_EQ(a.GetDependents(), (std::vector<Dependency*>{&user}));
    user.RemoveDependency(&a);
    EXPECT_EQ(user.GetDependencies(), (std::vector<Dependency*>{&b}));
    EXPECT_TRUE(a.GetDependents().empty());
}

TEST(Dependency, DestroyingTheUsedObjectFirstTellsEveryUserNewestFirst) {
    std::vector<const Dependency*> released;
    auto used = std::make_unique<Dependency>();
    auto first = std::make_unique<User>(released);
    auto second = std::make_unique<User>(released);
    first->AddDependency(used.get());
    second->AddDependency(used.get());
    const Dependency* usedAddress = used.get();

    used.reset();
    EXPECT_EQ(released, (std::vector<const Dependency*>{usedAddress, usedAddress}));
    EXPECT_TRUE(first->GetDependencies().empty());
    EXPECT_TRUE(second->GetDependencies().empty());
    // The users die later without touching the freed object (the sanitizer run checks).
    first.reset();
    second.reset();
}

TEST(Dependency, DestroyingTheUserFirstUnregistersItFromWhatItUsed) {
    std::vector<const Dependency*> released;
    auto used = std::make_unique<User>(released);
    auto keeper = std::make_unique<User>(released);
    auto user = std::make_unique<User>(released);
    keeper->AddDependency(used.get());
    user->AddDependency(used.get());
    used->AddDependency(user.get()); // links may run both ways

    user.reset();
    EXPECT_EQ(used->GetDependents(), (std::vector<Dependency*>{keeper.get()}));
    EXPECT_TRUE(used->GetDependencies().empty());
    EXPECT_EQ(released.size(), 1u); // `used` was told that `user` went away

    released.clear();
    used.reset();
    EXPECT_EQ(released.size(), 1u); // only the keeper is left to tell
    EXPECT_TRUE(keeper->GetDependencies().empty());
}
