/*
 * Gives a named variable a texture it owns, and moves that texture's settings to and from JSON
 * through the texture-block helpers.
 */
#include "nimbar/variables/VariableTexture3d.h"

#include "nimbar/variables/TextureBlocks.h"

VariableTexture3d::VariableTexture3d(const char* name_) : VariableItem(kTypeCode, name_) {
    SetElementNames("");
    textures = &texture;
}

void VariableTexture3d::LoadJson(const Json::Value& v) { LoadTextureBlocks(texture, v); }

void VariableTexture3d::SaveJson(Json::Value& v) const { SaveTextureBlocks(texture, v); }
