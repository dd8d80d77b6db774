#pragma once
// Shader source forms and what assembly does with them (ShaderAssembler).
//
//   engine header form  "SHADER_HEADER" first; leading directives move into the
//                       header; #include "file" lines are expanded; uniforms are
//                       read from their declarations
//   Shadertoy form      void mainImage(out vec4 fragColor, in vec2 fragCoord), or
//                       any other names, with or without `in`
//   Bonzomatic form     declares uniform float fGlobalTime; brings its own #version
//   raw form            "SHADER_RAW" first; the rest goes to the compiler as it is
//   pre-assembled       marked by its owner; variables from "<path>.json"
//
// Every form but the last gets "#version 450 core" and "#define VELTRIONS" in
// front, and the stage records how many lines were put in front and moved, so
// that FormatShaderLog can point compiler messages at the author's own lines.
#include "nimbar/render/shader/ShaderStage.h"

#include <string>

// The source forms' markers.
constexpr const char* kShaderHeaderMarker = "SHADER_HEADER";
constexpr const char* kShaderRawMarker = "SHADER_RAW";
constexpr const char* kShadertoyMainImage = "void mainImage(out vec4 fragColor,in vec2 fragCoord)";
constexpr const char* kBonzomaticTimeUniform = "uniform float fGlobalTime;";

// Drops carriage returns and block comments (keeping their newlines, so line
// numbers stay right) and the blanks that do not separate words: leading
// blanks, blanks around ",", "(", ")", "=", and every blank of a line comment.
// Returns the number of lines (1 + newlines).
int CleanShaderSource(std::string& text);

// The form of a stage's source, tested on the text as loaded in the order
// pre-assembled, engine header, Shadertoy, Bonzomatic, raw. `cleaned` is the
// source after CleanShaderSource: only when nothing matched is a Shadertoy
// signature looked for there, blanks of the template removed: first the
// template's own, then one of any parameter names (FindMainImageSignature).
ShaderSourceFormat RecognizeShaderSource(const char* source, ShaderSourceOrigin origin, const std::string& cleaned);

// Where `void mainImage(out vec4 A,in vec2 B)` or `void mainImage(out vec4
// A,vec2 B)` begins in cleaned text, A and B any names; npos when absent.
size_t FindMainImageSignature(const std::string& cleaned);

// True when `text` holds `prefix` at `at`.
bool StartsWithAt(const std::string& text, size_t at, const char* prefix);
std::string WithoutCarriageReturns(const std::string& text);

// Rewrites a compiler log of `stage` line by line: lines that name a line of
// the compiled text ("0(12) : error ..." and Mesa's "0:12(5): error: ...")
// name the author's line instead, inside an include file as "[name] Line n".
// Empty lines are dropped.
void FormatShaderLog(const ShaderStage& stage, std::string& log);
