#pragma once
// Fonts of the vector text, in one process-wide cache keyed by file name,
// and the builders that turn a text into a scene tree of glyph nodes.
//
//   VectorFont* font = VectorFont::GetOrLoad("font/Sans.ttf"); // null: no font
//   VectorFont* stroke = VectorFont::GetCache().front().get(); // the built-in stroke font
//   root.Clear();                                              // builders add to what is there
//   VectorFont::BuildOutlineText(font, style, root, color);    // one child per character
//   root.DrawPartial(0.0f, 2.5f);                              // two glyphs and half the third
//
// The first entry is the built-in stroke font ("Simplex"), which has no font
// info; every other entry holds a TrueType or OpenType font read through the
// file system. Entries live until the process ends (text trees and effects
// keep plain pointers to them). Main thread only.
#include "platform/TrueTypeFont.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

class SceneNode;
struct VectorTextStyle;

class VectorFont {
public:
    using Cache = std::vector<std::unique_ptr<VectorFont>>;

    // The cache, created with the stroke font as its first entry on first use.
    static Cache& GetCache();
    // The entry whose name is the path's key, else the font read from the
    // path, added to the cache. Null (and nothing cached) when the file is
    // missing, empty or no usable font; a log line says which.
    static VectorFont* GetOrLoad(const std::string& path);
    // Appends an entry keyed by the path and returns it.
    static VectorFont* AddToCache(const std::string& path, std::unique_ptr<platform::TrueTypeFont> fontInfo);
    // The cache key: the path resolved under the data folder, lower-cased,
    // with its separators normalised, so that every spelling of one file
    // names one entry.
    static std::string MakeKey(const std::string& path);

    static constexpr const char* kStrokeFontName = "Simplex";

    VectorFont(std::string name, std::unique_ptr<platform::TrueTypeFont> fontInfo);

    // The text builders: each adds one child node per character to `node`
    // (whose content stays), with the shapes of that character, and leaves
    // the pen where the text ends. The stroke builder ignores the font; the
    // TrueType ones build nothing for a font without font info.
    static void BuildStrokeText(const VectorFont* font, VectorTextStyle& style, SceneNode& node,
                                const glm::vec4& color);
    static void BuildDotText(const VectorFont* font, VectorTextStyle& style, SceneNode& node, const glm::vec4& color);
    static void BuildLineText(const VectorFont* font, VectorTextStyle& style, SceneNode& node, const glm::vec4& color);
    static void BuildOutlineText(const VectorFont* font, VectorTextStyle& style, SceneNode& node,
                                 const glm::vec4& color);
    static void BuildPolyText(const VectorFont* font, VectorTextStyle& style, SceneNode& node,
                              const glm::vec4& frontColor, float depth, const glm::vec4& depthColor);

    // The built-in stroke font is the font without font info.
    bool IsStrokeFont() const { return !fontInfo; }

    std::string name;
    std::unique_ptr<platform::TrueTypeFont> fontInfo; // null for the stroke font
};
