#pragma once
// Restricting drawing to a stencil mask of the current render buffer: an
// effect that draws only where a stencil pass marked the buffer with 2.
//
//   BeginStencilEqual(2);   ... draw ...   EndStencilTest();
//
// Neither call writes the stencil: the write mask is 0 from the first call
// on and stays 0 after the second.
#include <cstdint>

// Stencil test on, function EQUAL against `reference` with mask 0xFF, write mask 0.
void BeginStencilEqual(int32_t reference);
// Stencil test off, write mask 0.
void EndStencilTest();
