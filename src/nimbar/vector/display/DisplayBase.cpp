/*
 * Keeps the name, size and last error text that display kinds share. A width and height above 0
 * mark a display that must be released before it is created again.
 */
#include "nimbar/vector/display/DisplayBase.h"

#include <cstdarg>

bool DisplayBase::Create(const std::string& name_, int width_, int height_, const DisplaySetup*) {
    if (name_.empty()) return ReportError("Invalid empty name");
    if (width_ <= 0 || height_ <= 0) return ReportError("Invalid size creation %dx%d", width_, height_);
    // Has to come before the assignments below, because Release zeroes the size and clears the
    // name.
    if (width > 0 && height > 0) Release(); // the most derived one
    name = name_;
    errorText.clear();
    width = width_;
    height = height_;
    return true;
}

bool DisplayBase::Resize(int width_, int height_) {
    if (width_ <= 0 || height_ <= 0) return ReportError("Invalid size creation %dx%d", width_, height_);
    width = width_;
    height = height_;
    return true;
}

void DisplayBase::Release() {
    width = height = 0;
    name.clear();
}

bool DisplayBase::ReportError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string message = FormatStringV(format, args);
    va_end(args);
    if (message.empty()) return false;
    // The name is the stored one, so a first Create with size 0 x 360 logs "[] Invalid size
    // creation 0x360".
    errorText = "[" + name + "] " + message + "\n";
    Log::Get().Print("%s", errorText.c_str());
    return false;
}
