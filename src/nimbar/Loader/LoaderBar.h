#pragma once
// The progress bar shown while the production loads.
//
//   LoaderBar::Init("csv/demo.csv", window); // start-up: on when the list is read
//   ... every uncached file read calls LoaderBar::Update(bytes) ...
//   LoaderBar::Off();                        // once the timeline is loaded
//
// The expected amount comes from a load-cost list: lines of ";"-separated
// fields whose second field is the cost. Each update draws and presents one
// frame, so the bar moves while files load. Closing the window while the bar
// shows ends the process with exit code -1; Escape ends it with exit code 0,
// as it ends the play. Both are seen at the next uncached read.
#include <string>

struct GLFWwindow;

namespace LoaderBar {

bool Init(const std::string& path, GLFWwindow* window);
void Update(int bytes);
void Off();

bool IsOn();
int GetTotal();
int GetProgress();

// Sum of the costs of a load-cost list (lines with at least two ";").
int SumLoadCosts(const char* text, int length);

} // namespace LoaderBar
