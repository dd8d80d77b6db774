/*
 * Fills the production's settings and takes the application through Init, Run and Shutdown.
 * Shutdown follows even when Run returns false, and only then does the result become the exit
 * code.
 */
#include "veltrions/tesmar/Demo.h"

#include "nimbar/application/Application.h"

namespace tesmar {

void FillSettings(AppSettings& settings) {
    // Resetting first keeps values from an earlier use of the struct from surviving.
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
    application.Shutdown();
    return played ? 0 : 1;
}

} // namespace tesmar
