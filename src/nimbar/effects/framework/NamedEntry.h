#pragma once
// A named, coloured list entry as the NamedEntry attribute type addresses it
// (".Name", ".Highlight", ".Speed", ".r", ".g", ".b").
#include <string>

struct NamedEntry {
    std::string Name;
    bool Highlight = false;
    float Speed = 0.0f;
    float r = 0.0f, g = 0.0f, b = 0.0f;
};
