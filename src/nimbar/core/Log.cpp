#include "nimbar/core/Log.h"

#include <cstdio>
#include <ctime>

namespace {

std::string TimeStamp() {
    char stamp[40] = {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    std::strftime(stamp, sizeof(stamp), "[%X]", &local);
    return stamp;
}

} // namespace

std::string FormatStringV(const char* format, va_list args) {
    if (!format) return {};
    va_list counting;
    va_copy(counting, args);
    int n = std::vsnprintf(nullptr, 0, format, counting);
    va_end(counting);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, args);
    return out;
}

std::string FormatString(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatStringV(format, args);
    va_end(args);
    return out;
}

Log& Log::Get() {
    static Log log;
    return log;
}

Log::Log() : lineOffsets{0} {}

void Log::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

void Log::PrintV(const char* format, va_list args) {
    std::lock_guard lock(mutex);
    std::string message = FormatStringV(format, args);
    if (message.empty()) return;

    const std::string line = TimeStamp() + message;
    const size_t start = text.size();
    text += line;
    // Printed as text, never as a format: a "%" in a file name stays a "%".
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] == '\n') lineOffsets.push_back(static_cast<int>(i + 1));
}

void Log::Clear() {
    std::lock_guard lock(mutex);
    // The memory goes too: a program that clears the log between runs of a
    // piece of work (the fuzz programs, between inputs) keeps nothing of one
    // run in the next.
    std::string().swap(text);
    std::vector<int>{0}.swap(lineOffsets);
}

std::string Log::GetText() const {
    std::lock_guard lock(mutex);
    return text;
}

std::vector<int> Log::GetLineOffsets() const {
    std::lock_guard lock(mutex);
    return lineOffsets;
}
