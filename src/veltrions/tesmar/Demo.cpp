#include "veltrions/tesmar/Demo.h"

#include "nimbar/application/Application.h"
#include "nimbar/render/target/Framebuffer.h"
#include "nimbar/render/buffer/RenderBuffer.h"

#include <GLFW/glfw3.h>

namespace tesmar {

void FillSettings(AppSettings& settings) {
    settings = AppSettings{};
    settings.runMode = 3;
    settings.title = "Veltrions - Tesmar";
    settings.dataFolder = "DataTesmar";
    settings.dataArchive = "./Veltrions-Tesmar.sts";
    settings.loadCostList = "csv/demo.csv";
    settings.sequenceFile = "seq/_DemoFull_.seq";
    settings.launcherWidth = 500;
    settings.launcherHeight = 256;
    settings.defaultBufferFlags = 2048; // half-float colour
    settings.registerContent = RegisterDemoContent;
}

int RunDemo(const AppSettings& settings) {
    Application& application = Application::Get();
    application.Init(settings);
    const bool played = application.Run(settings);

    // Cleared without a bind: nothing renders the previous buffer's displays.
    RenderBuffer::Current = nullptr;
    RenderBuffer::Default.Release();
    Framebuffer::ResetFramePool();
    Framebuffer::ReleaseFramePool();
    glfwDestroyWindow(application.window);
    application.window = nullptr;
    glfwTerminate(); // harmless when GLFW is not initialised
    return played ? 0 : 1;
}

} // namespace tesmar
