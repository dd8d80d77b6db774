#pragma once
// The application: start-up, the main loop and the letterbox viewport.
//
//   AppSettings settings;                 // filled by the entry point
//   Application& app = Application::Get();
//   app.Init(settings);                   // exits the process on failure
//   app.Run(settings);                    // returns when the window closed,
//                                         // false when the timeline was not read
//   app.Shutdown();                       // before main returns
//
// Init shows the launcher, ends the process (exit code 1) when the data
// archive cannot be opened, opens the main window with an OpenGL 4.5 core
// context, creates the "Default" render buffer at the render size, starts the
// loader bar and lets the production register its content. Run loads the
// timeline, logs how long that took, and plays it frame by frame until
// Escape, the timeline's end or a closed window.
#include "nimbar/application/AppSettings.h"
#include "nimbar/application/StartupOptions.h"
#include "nimbar/render/target/Letterbox.h"

#include <string>

struct GLFWwindow;
struct GLFWmonitor;
class Sequence;

class Application : public Letterbox {
public:
    static Application& Get();

    void Init(const AppSettings& settings);
    bool Run(const AppSettings& settings);

    // The steps of Run, for callers that drive frames themselves (benchmarks).
    // BeginRun is false when the timeline file could not be read (logged);
    // EndRun follows either way.
    bool BeginRun(const AppSettings& settings, Sequence& sequence);
    void RunFrame(const AppSettings& settings, Sequence& sequence);
    void EndRun(Sequence& sequence);
    // The end of a program that ran Init: "Default" and the frame pool
    // released, the main window closed and GLFW ended, while the context and
    // the log still exist. Left to the statics that outlive main, "Default"
    // would log its release after the log itself is gone.
    void Shutdown();

    // Init's step that creates "Default" at the render size (exits with code
    // 1 when GL refuses it) and presents one black picture: "Default" and the
    // window's back buffer cleared, whatever the driver left in them.
    void CreateDefaultBuffer();

    // Client and viewport rectangles, render size, ratio, fixed render width
    // and UpdateViewport come from Letterbox.
    std::string title;

    StartupOptions options;       // read from the composed command line
    int startSwapInterval = 1;    // chosen at start-up, applied again after loading
    GLFWwindow* window = nullptr; // the main window
    GLFWmonitor* monitor = nullptr;

private:
    Application() = default;

    void InitGlfw();
    std::string RunLauncher(const AppSettings& settings);
    void CreateMainWindow();
    void LoadGl();
    void LogGlInfo();
    void ChooseSwapInterval();
    void FollowWindowSize();

    double lastTime = 0.0;
};
