// panel_shot NAME out.png
// panel_shot
//
// Draws one editing panel (DrawEditor) in the editor theme, as a Dear ImGui
// window filling a picture 480 pixels wide and as high as the panel's row
// asks (640 unless it needs more), through the OpenGL 3 renderer back end
// into a framebuffer of its own in a hidden window, and writes the picture as
// a PNG. The panels exist only in tests otherwise (no frame of the main loop
// draws them): this is how they are looked at. Without arguments it lists the
// table's names on stdout and ends with exit code 0; an unknown NAME (or any
// other use) lists them on stderr and ends with exit code 2.
#include "PanelTable.h"

#include "nimbar/application/EditorTheme.h"
#include "platform/ImageEncoder.h"
#include "platform/UiBackend.h"

#include <glad/gl.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 480;
// Trees, tables and auto-sized rows settle over the first frames; the last is drawn.
constexpr int kFrames = 4;

int recoveries = 0;

// A panel that leaves a Begin, PushID or other stack open is a fault to show.
void ReportRecovery(void*, const char* format, ...) {
    std::fprintf(stderr, "panel_shot: Dear ImGui had to recover: ");
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fprintf(stderr, "\n");
    ++recoveries;
}

void ListPanels(FILE* out) {
    std::fprintf(out, "usage: panel_shot NAME out.png\npanels:\n");
    for (const NamedPanel& row : GetPanelTable()) std::fprintf(out, "  %s\n", row.name);
}

// A hidden window whose 4.5 core context stays current while the object lives.
class HiddenGlWindow {
public:
    HiddenGlWindow() {
        if (!glfwInit()) return;
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 5);
        glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        window = glfwCreateWindow(64, 64, "panel_shot", nullptr, nullptr);
        if (!window) return;
        glfwMakeContextCurrent(window);
        loaded = gladLoadGL(glfwGetProcAddress) != 0;
    }
    ~HiddenGlWindow() {
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }
    HiddenGlWindow(const HiddenGlWindow&) = delete;
    HiddenGlWindow& operator=(const HiddenGlWindow&) = delete;

    bool IsReady() const { return window && loaded; }

private:
    GLFWwindow* window = nullptr;
    bool loaded = false;
};

// The RGBA8 framebuffer the panel is drawn into, bound while it lives.
class PictureTarget {
public:
    PictureTarget(int width_, int height_) : width(width_), height(height_) {
        glCreateTextures(GL_TEXTURE_2D, 1, &color);
        glTextureStorage2D(color, 1, GL_RGBA8, width, height);
        glCreateFramebuffers(1, &framebuffer);
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, color, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, width, height);
    }
    ~PictureTarget() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &color);
    }
    PictureTarget(const PictureTarget&) = delete;
    PictureTarget& operator=(const PictureTarget&) = delete;

    bool IsComplete() const {
        return glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    // Rows from the bottom, as GL reads them.
    std::vector<uint8_t> ReadPixels() const {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

private:
    int width, height;
    GLuint framebuffer = 0, color = 0;
};

// One frame: the panel in a window covering the picture, as the panel tests draw it.
void DrawFrame(PanelSubject& subject) {
    platform::NewUiRendererFrame();
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0.0f, 0.0f});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    subject.Draw();
    ImGui::End();
    ImGui::ErrorCheckEndFrameRecover(ReportRecovery);
    ImGui::Render();
}

// Draws the panel of `row` into the bound target; false when the renderer failed.
bool DrawPanel(const NamedPanel& row) {
    ImGuiContext* context = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = {static_cast<float>(kWidth), static_cast<float>(row.height)};
    io.MousePos = {-1.0f, -1.0f}; // nothing hovered
    ApplyEditorTheme();
    const bool ready = platform::InitUiRenderer();
    if (ready) {
        std::unique_ptr<PanelSubject> subject = row.make();
        for (int frame = 0; frame < kFrames; ++frame) DrawFrame(*subject);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        platform::RenderUiDrawData(ImGui::GetDrawData());
        platform::ShutdownUiRenderer();
    }
    ImGui::DestroyContext(context);
    return ready;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        ListPanels(stdout); // asked for
        return 0;
    }
    const NamedPanel* row = argc == 3 ? FindPanel(argv[1]) : nullptr;
    if (!row) {
        if (argc == 3) std::fprintf(stderr, "panel_shot: no panel named \"%s\"\n", argv[1]);
        ListPanels(stderr);
        return 2;
    }
    HiddenGlWindow window;
    if (!window.IsReady()) {
        std::fprintf(stderr, "panel_shot: no OpenGL 4.5 core window (is there a display?)\n");
        return 1;
    }
    PictureTarget target(kWidth, row->height);
    if (!target.IsComplete()) {
        std::fprintf(stderr, "panel_shot: the picture's framebuffer is incomplete\n");
        return 1;
    }
    RegisterSampleLists();
    const bool drawn = DrawPanel(*row);
    ClearSampleLists();
    if (!drawn) {
        std::fprintf(stderr, "panel_shot: the Dear ImGui OpenGL 3 renderer did not start\n");
        return 1;
    }
    const std::vector<uint8_t> pixels = target.ReadPixels();
    if (!platform::WritePngRgba8(argv[2], pixels.data(), kWidth, row->height, platform::RowOrder_BottomUp)) {
        std::fprintf(stderr, "panel_shot: cannot write %s\n", argv[2]);
        return 1;
    }
    if (recoveries > 0) return 1;
    return 0;
}
