#pragma once
// The opaque colours that tests fill, clear and draw with and then look for
// in what was read back (RGBA, 0..1).
//   Fill(kRed);
//   ExpectColor(ReadColor(framebuffer), kRed);
#include <glm/vec4.hpp>

inline const glm::vec4 kRed{1, 0, 0, 1};
inline const glm::vec4 kGreen{0, 1, 0, 1};
inline const glm::vec4 kBlue{0, 0, 1, 1};
inline const glm::vec4 kWhite{1, 1, 1, 1};
