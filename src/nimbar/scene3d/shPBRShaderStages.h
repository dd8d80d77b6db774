#pragma once
// The stage texts of the physically based program (shPBRShader.h): the
// vertex stage places the model and hands on world position, normal,
// tangent basis, coordinates and colour; the fragment stage shades.
namespace PbrStages {

extern const char* const kVertex;
extern const char* const kFragment;

} // namespace PbrStages
