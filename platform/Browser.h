#pragma once
// Opens a web address in the user's default browser, without waiting for it.
//
//   if (!platform::OpenInBrowser("https://example.org/help"))
//       Log::Get().Print("[Help] Open %s in a browser\n", address);
//
// Windows: the shell opens it. Elsewhere: `xdg-open <address>` is started from
// PATH and left running (its exit is collected in the background). False when
// nothing could be started; what the browser then does is not reported.
#include <string>

namespace platform {

bool OpenInBrowser(const std::string& address);

} // namespace platform
