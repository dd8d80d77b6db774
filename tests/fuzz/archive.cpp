// A whole data archive: the input is written to a file, mounted as the file
// system's archive, and every entry its directory names is read (with the
// archive password) twice, the second time from the cache.
#include "FuzzSupport.h"
#include "nimbar/core/FileSystem.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The entry names the archive's central directory holds (its "PK\1\2"
// records), as far as they lie in the bytes: every name the engine may be
// asked for, whatever the archive library makes of the directory.
std::vector<std::string> EntryNames(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    for (size_t at = 0; at + 46 <= size && names.size() < 256; ++at) {
        if (data[at] != 'P' || data[at + 1] != 'K' || data[at + 2] != 1 || data[at + 3] != 2) continue;
        const size_t length = data[at + 28] | static_cast<size_t>(data[at + 29]) << 8;
        if (at + 46 + length > size) continue;
        names.emplace_back(reinterpret_cast<const char*>(data + at + 46), length);
    }
    return names;
}

const std::string& ArchivePath() {
    static const std::string path = "/tmp/nimbar-fuzz-archive-" + std::to_string(getpid()) + ".sts";
    return path;
}

} // namespace

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(ArchivePath().c_str(), "wb");
    if (!file) return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        FileSystem fs("DataTesmar", ArchivePath());
        const std::vector<std::string> files = EntryNames(data, size);
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string& path : files) {
                int length = -1;
                const char* bytes = fs.ReadFile(path, length);
                FUZZ_CHECK(bytes ? length >= 0 : length == 0);
            }
        }
    }
    std::remove(ArchivePath().c_str());
}
