#pragma once
// A glTF or GLB file of the data archive read into a document: its external
// buffers and images come from the archive too, under the file's folder.
//
//   platform::GltfDocument document;
//   if (ReadGltfFile("mesh/Tunnel.glb", document)) ...   // every problem logged, "[gltf] <path>: ..."
#include "platform/GltfDocument.h"

#include <string>

// False (with a log line) when the file is missing or is no usable glTF
// document. Each repair the reader made is logged once either way.
bool ReadGltfFile(const std::string& path, platform::GltfDocument& document);
