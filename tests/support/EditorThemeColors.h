#pragma once
// The editor theme's colours (nimbar/application/EditorTheme.cpp) as an 8-bit
// picture of a window shows them, for the checks of program screenshots.
//   EXPECT_GT(picture.Find(kWindowBg).count, picture.PixelCount() / 2);
#include "support/Picture.h"

inline constexpr Picture::Rgb kWindowBg{28, 38, 43}; // ImGuiCol_WindowBg
inline constexpr Picture::Rgb kFrameBg{51, 64, 74};  // ImGuiCol_FrameBg
