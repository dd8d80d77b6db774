#pragma once
// A reference to an object that may be destroyed while the reference is kept:
// the link registers as a user of the object (Dependency.h) and falls back to
// null when the object goes away, so a holder never reads freed memory.
//
//   DependencyLink<VectorDecayHistory> history;
//   history.Set(&effectHistory);
//   ...                                      // the effect is deleted
//   if (VectorDecayHistory* h = history.Get()) ...   // null now
//
// Copying a link links the copy to the same object. T derives Dependency.
#include "nimbar/core/Dependency.h"

template <class T>
class DependencyLink : public Dependency {
public:
    DependencyLink() = default;
    DependencyLink(const DependencyLink& other) : Dependency() { Link(other.target, other.linked); }
    DependencyLink& operator=(const DependencyLink& other) {
        if (this != &other) Link(other.target, other.linked);
        return *this;
    }

    // Null unlinks. (The only member that needs T complete.)
    void Set(T* object) { Link(object, object); }
    T* Get() const { return target; }

    void OnDependencyReleased(Dependency* released) override {
        if (released == linked) target = nullptr, linked = nullptr;
    }

private:
    void Link(T* object, Dependency* base) {
        if (base == linked) return;
        if (linked) RemoveDependency(linked);
        target = object;
        linked = base;
        if (linked) AddDependency(linked);
    }

    T* target = nullptr;
    Dependency* linked = nullptr; // the same object as its Dependency part
};
