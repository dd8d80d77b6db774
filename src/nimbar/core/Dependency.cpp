/*
 * Keeps two-way usage links between objects and undoes them when either end dies. Each link sits
 * in both objects' lists, so adding, removing and destroying update both.
 */
#include "nimbar/core/Dependency.h"

#include <algorithm>

namespace {

void EraseFirst(std::vector<Dependency*>& list, Dependency* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) list.erase(found);
}

} // namespace

Dependency::~Dependency() {
    // Users first, newest link first, so each can drop what it cached about us.
    while (!dependents.empty()) {
        Dependency* user = dependents.back();
        // Runs while the link is still in both lists; an override may remove it itself, since the
        // erases below then find nothing.
        user->OnDependencyReleased(this);
        EraseFirst(user->dependencies, this);
        EraseFirst(dependents, user);
    }
    while (!dependencies.empty()) RemoveDependency(dependencies.back());
}

void Dependency::OnDependencyReleased(Dependency*) {}

void Dependency::AddDependency(Dependency* used) {
    if (!used) return;
    if (std::find(dependencies.begin(), dependencies.end(), used) != dependencies.end()) return;
    dependencies.push_back(used);
    used->dependents.push_back(this);
}

void Dependency::RemoveDependency(Dependency* used) {
    if (!used) return;
    EraseFirst(dependencies, used);
    EraseFirst(used->dependents, this);
}
