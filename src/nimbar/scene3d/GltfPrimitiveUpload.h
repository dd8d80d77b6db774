#pragma once
// A glTF primitive's vertex array and buffers, filled from the document once
// (GL_STATIC_DRAW), described at the locations of the program that will draw
// the model.
//
//   GltfAttributeLocations at;  at.position = 0;  at.normal = 1;  at.texcoord = 2;
//   UploadPrimitive(primitive, document, at);    // after GltfNodeTree::Build
//   ReleasePrimitive(primitive);                 // its eight buffers and its vertex array
#include "nimbar/scene3d/GltfMesh.h"
#include "platform/GltfDocument.h"

// Vertex-attribute locations of the drawing program; -1: not read.
struct GltfAttributeLocations {
    int position = -1;
    int weights = -1;
    int joints = -1;
    int normal = -1;
    int texcoord = -1;
    int tangent = -1;
    int color = -1;
};

// Each attribute with a location is uploaded (the bytes GL reads: from the
// first element to the end of the last, whatever the stride) and described
// with the file's type, stride and normalized flag; joints as integers.
// Positions are uploaded always, but described only at a location. Indices
// go to the element buffer, packed.
void UploadPrimitive(GltfPrimitive& primitive, const platform::GltfDocument& document,
                     const GltfAttributeLocations& locations);
void ReleasePrimitive(GltfPrimitive& primitive);
