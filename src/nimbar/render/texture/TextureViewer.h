#pragma once
// An editor aid that keeps one texture open: a 2D texture is drawn into a
// 512 x 512 framebuffer of the viewer's own, whose colour an editor window
// then displays; a cube map is shown as it is. One viewer per process,
// created on first use.
//
//   TextureViewer::ToggleButton(texture, "Screen", &open);  // in a panel: shows or closes
//   GLuint picture = TextureViewer::Get().Show(texture, "Screen", &open);
//   ImGui::Image(...picture...);
//   TextureViewer::ReleaseGlObjects();   // shutdown, while the context exists; rebuilt on next use
//
// The viewer never keeps a destroyed texture: a texture's destructor closes it.
#include "nimbar/render/target/Framebuffer.h"

#include <glad/gl.h>

#include <cstdint>
#include <string>

class Texture;

class TextureViewer {
public:
    static constexpr int kSide = 512;
    static constexpr uint32_t kFlags = 0x401; // colour, 8-bit

    // The viewer, created on the first call.
    static TextureViewer& Get();
    // Closes the viewer when it shows `texture`; creates no viewer.
    static void CloseIfShowing(const Texture* texture);
    // Releases the framebuffer of the viewer, if there is one.
    static void ReleaseGlObjects();

    // Shows `texture` (closing what was shown) and answers the GL name to
    // display: 0 when there is nothing, the texture's own for a cube map, the
    // viewer's picture for a 2D source (an image of a 2D kind, or a render
    // buffer, framebuffer, special name or variable without an image).
    // `openFlag` (the texture's own when null) is 1 while shown.
    GLuint Show(Texture& texture, const char* title, uint8_t* openFlag = nullptr);
    // Clears the open flag and forgets the texture and the title.
    void Close();
    // An icon button: yellow with black text while this texture is shown. A
    // click closes the viewer when it shows this texture and shows it otherwise.
    static void ToggleButton(Texture& texture, const char* title, uint8_t* openFlag);

    const Texture* GetShown() const { return shown; }
    const std::string& GetTitle() const { return title; }
    Framebuffer& GetFramebuffer() { return framebuffer; }

private:
    TextureViewer() = default;
    GLuint DrawFlat(GLuint source);

    Framebuffer framebuffer;
    Texture* shown = nullptr;   // not owned
    uint8_t* openFlag = nullptr; // the caller's or the texture's
    std::string title;
};
