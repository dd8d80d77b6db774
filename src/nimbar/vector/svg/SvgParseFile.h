#pragma once
// Reads an SVG file from the engine's file system and parses it (SvgImage.h).
//
//   SvgImage* image = SvgParseFile("svg/logo.svg", 96.0f);   // null: missing or empty file
//   ...
//   SvgDelete(image);
#include "nimbar/vector/svg/SvgImage.h"

#include <string>

SvgImage* SvgParseFile(const std::string& path, float dpi);
