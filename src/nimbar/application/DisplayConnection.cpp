/*
 * Calls the connect function up to `tries` times with a pause between tries, using GLFW and a real
 * sleep unless the caller supplies its own functions.
 */
#include "nimbar/application/DisplayConnection.h"

#include "nimbar/core/Log.h"

#include <GLFW/glfw3.h>

#include <chrono>
#include <thread>

bool ConnectToTheDisplay(const DisplayConnectionTries& how) {
    const auto connect = how.connect ? how.connect : [] { return glfwInit() == GLFW_TRUE; };
    const auto pause = how.pause ? how.pause : [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
    // Stops one short of `tries`: with 12, at most 11 tries and 11 pauses (2.75 seconds) happen
    // here, and the twelfth below ends without a pause.
    for (int attempt = 1; attempt < how.tries; ++attempt) {
        if (connect()) return true;
        Log::Get().Print("[Application] No display connection (try %d of %d): trying again\n", attempt, how.tries);
        pause();
    }
    return how.tries > 0 && connect();
}
