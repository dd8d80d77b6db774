#pragma once
// The editable data of the texture variables: their texture's UV and matrix
// blocks (four floats each, 1.0 at first), in a configuration entry as
// "uvx", "uvy", "uvz", "uvw" and "matx", "maty", "matz", "matw".
#include <json/value.h>

class Texture;

// Each block only when its first key ("uvx", "matx") holds a number; absent
// keys of a read block give 0.
void LoadTextureBlocks(Texture& texture, const Json::Value& v);
// Each block only when one of its floats differs from 1.0.
void SaveTextureBlocks(const Texture& texture, Json::Value& v);
