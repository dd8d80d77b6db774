#pragma once
// The process-wide logger.
//
//   Log::Get().Print("[Framebuffer] create %s %dx%d\n", name, w, h);
//
// Each message gets the local time as "[%X]" in front of it, is appended to an
// in-memory text (with the offset of every line start) and printed unchanged to
// standard output. Messages bring their own "\n". Any thread may print; lines of
// different threads never interleave.
#include <cstdarg>
#include <mutex>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define NIMBAR_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define NIMBAR_PRINTF(fmt, args)
#endif

class Log {
public:
    static Log& Get();

    void Print(const char* format, ...) NIMBAR_PRINTF(2, 3);
    void PrintV(const char* format, va_list args);
    // Empties the text and releases its memory.
    void Clear();

    // Copies, taken under the lock.
    std::string GetText() const;
    std::vector<int> GetLineOffsets() const;

private:
    Log();

    mutable std::mutex mutex;
    std::string text;
    std::vector<int> lineOffsets;
};

// Formats like printf into a std::string (no fixed buffer, no truncation).
std::string FormatString(const char* format, ...) NIMBAR_PRINTF(1, 2);
std::string FormatStringV(const char* format, va_list args);
