#include "nimbar/vector/svg/SvgParseFile.h"

#include "nimbar/core/FileSystem.h"

#include <cstring>
#include <new>
#include <vector>

SvgImage* SvgParseFile(const std::string& path, float dpi) {
    int length = 0;
    const char* bytes = FileSystem::Get().ReadFile(path, length);
    if (!bytes || length <= 0) return nullptr;
    // The reader cuts its text in place; the file system's copy stays whole.
    std::vector<char> text;
    try {
        text.assign(static_cast<size_t>(length) + 1, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    std::memcpy(text.data(), bytes, static_cast<size_t>(length));
    return SvgParse(text.data(), dpi);
}
