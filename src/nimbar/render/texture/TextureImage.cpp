#include "nimbar/render/texture/TextureImage.h"

// No image is loaded yet: nothing to free.
void TextureImage::FreeAll() {}
