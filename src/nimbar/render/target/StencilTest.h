#pragma once
// Restricting drawing to a stencil mask of the current render buffer: an
// effect that draws only where a stencil pass marked the buffer with 2 (or
// everywhere but where it is marked with 1).
//
//   BeginStencilEqual(2);   ... draw ...   EndStencilTest();
//   BeginStencilNotEqual(1);   ... draw ...   EndStencilTest();
//
// No call writes the stencil: the write mask is 0 from a Begin on and
// stays 0 after the End.
#include <cstdint>

// Stencil test on, function EQUAL against `reference` with mask 0xFF, write mask 0.
void BeginStencilEqual(int32_t reference);
// The same with function NOTEQUAL.
void BeginStencilNotEqual(int32_t reference);
// Stencil test off, write mask 0.
void EndStencilTest();
