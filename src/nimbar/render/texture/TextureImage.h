#pragma once
// Loaded GL textures shared by the textures that use them.
class TextureImage {
public:
    // Frees every texture image (shutdown, while the context exists).
    static void FreeAll();
};
