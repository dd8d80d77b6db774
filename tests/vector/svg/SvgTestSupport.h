#pragma once
// Parsing SVG text in tests: a private copy, the image freed on scope exit.
#include "nimbar/vector/svg/SvgImage.h"

#include <memory>
#include <string>
#include <vector>

struct SvgImageDeleter {
    void operator()(SvgImage* image) const { SvgDelete(image); }
};
using SvgImagePtr = std::unique_ptr<SvgImage, SvgImageDeleter>;

inline SvgImagePtr ParseSvgText(const std::string& text, float dpi = 96.0f) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    return SvgImagePtr(SvgParse(copy.data(), dpi));
}

inline std::vector<const SvgShape*> ShapesOf(const SvgImage& image) {
    std::vector<const SvgShape*> shapes;
    for (const SvgShape* shape = image.shapes; shape; shape = shape->next) shapes.push_back(shape);
    return shapes;
}

inline std::vector<const SvgPath*> PathsOf(const SvgShape& shape) {
    std::vector<const SvgPath*> paths;
    for (const SvgPath* path = shape.paths; path; path = path->next) paths.push_back(path);
    return paths;
}

// A document with a view box of 0 0 100 100 drawn 1:1, around `body`.
inline std::string SvgDocument(const std::string& body) {
    return "<svg width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">" + body + "</svg>";
}
