#pragma once
// The connection to the display (glfwInit), tried again for a few seconds when
// it fails: a busy X server, such as a virtual one that many programs share,
// now and then refuses a connection that it takes a moment later. Without a
// display it still fails, after the last try.
//
//   if (!ConnectToTheDisplay()) Fail("Couldn't init glfw\n");
#include <functional>

struct DisplayConnectionTries {
    int tries = 12;
    std::function<bool()> connect; // glfwInit when empty
    std::function<void()> pause;   // a quarter of a second when empty
};

// Whether a try connected; each failed try but the last logs a line.
bool ConnectToTheDisplay(const DisplayConnectionTries& how = {});
