#include "nimbar/core/Dependency.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// One notice: `user` was told that `gone` is going away.
struct Notice {
    const Dependency* user;
    const Dependency* gone;
    bool operator==(const Notice&) const = default;
};

// Records every notice it gets, in the order they come.
class User : public Dependency {
public:
    explicit User(std::vector<Notice>& released_) : released(released_) {}
    void OnDependencyReleased(Dependency* gone) override {
        // The released object's Dependency part is still alive here.
        EXPECT_FALSE(gone->GetDependents().empty());
        released.push_back({this, gone});
    }
    std::vector<Notice>& released;
};

} // namespace

TEST(Dependency, LinksBothSidesOnceInLinkOrder) {
    std::vector<Notice> released;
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
    std::vector<Notice> released;
    auto used = std::make_unique<Dependency>();
    auto first = std::make_unique<User>(released);
    auto second = std::make_unique<User>(released);
    auto third = std::make_unique<User>(released);
    first->AddDependency(used.get());
    second->AddDependency(used.get());
    third->AddDependency(used.get());
    const Dependency* usedAddress = used.get();

    used.reset();
    EXPECT_EQ(released, (std::vector<Notice>{
                            {third.get(), usedAddress}, {second.get(), usedAddress}, {first.get(), usedAddress}}))
        << "each user once, the newest link first";
    EXPECT_TRUE(first->GetDependencies().empty());
    EXPECT_TRUE(second->GetDependencies().empty());
    // The users die later without touching the freed object (the sanitizer run checks).
    first.reset();
    second.reset();
    third.reset();
}

TEST(Dependency, DestroyingTheUserFirstUnregistersItFromWhatItUsed) {
    std::vector<Notice> released;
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
