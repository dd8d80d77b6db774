#pragma once
// The list of effect classes that sequence files may name. The engine's
// classes come first; the production appends its own with Add.
#include <vector>

class FxClassInfo;

class FxRegistry {
public:
    static FxRegistry& GetInstance();

    // Appends a class record; returns its class index.
    int Add(FxClassInfo* info);
    const std::vector<FxClassInfo*>& GetClasses() const { return classes; }

private:
    FxRegistry() = default;
    std::vector<FxClassInfo*> classes;
};
