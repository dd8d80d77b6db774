#pragma once
// Usage links between objects that may die in any order (effects, textures).
//
//   texture.AddDependency(&effect);   // the texture uses the effect
//   ...                               // destroy either one first:
//   delete effect;  -> texture.OnDependencyReleased(&effect) runs, both lists drop the link
//
// X is in Y's dependencies exactly when Y is in X's dependents; every link is
// made and removed on both sides at once. The destructor tells the users first
// and then unregisters from the objects this one used, so no list ever keeps
// a pointer to a destroyed object.
#include <vector>

class Dependency {
public:
    Dependency() = default;
    virtual ~Dependency();
    // Copies would hold one side of links the other side does not know about.
    Dependency(const Dependency&) = delete;
    Dependency& operator=(const Dependency&) = delete;

    // Called on each user while `released` is being destroyed: only its
    // Dependency part is left, so compare the pointer, never downcast it.
    virtual void OnDependencyReleased(Dependency* released);

    // Records that this object uses `used`; nothing happens when it already does.
    void AddDependency(Dependency* used);
    // Drops the link to `used` on both sides (its first occurrence).
    void RemoveDependency(Dependency* used);

    const std::vector<Dependency*>& GetDependencies() const { return dependencies; }
    const std::vector<Dependency*>& GetDependents() const { return dependents; }

private:
    std::vector<Dependency*> dependencies; // objects this one uses, in link order
    std::vector<Dependency*> dependents;   // objects that use this one, in link order
};
