#include "nimbar/render/TextureImage.h"

// No image is loaded yet: nothing to free.
void TextureImage::FreeAll() {}
