// A whole data archive: the input is written to a file, mounted as the file
// system's archive, and every entry is read (with the archive password) twice,
// the second time from the cache.
#include "FuzzSupport.h"
#include "nimbar/core/FileSystem.h"

#include <physfs.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Every file under `folder` of the search path, depth first.
void ListFiles(const std::string& folder, std::vector<std::string>& files, int depth) {
    if (depth > 8 || files.size() > 256) return;
    char** names = PHYSFS_enumerateFiles(folder.c_str());
    if (!names) return;
    for (char** name = names; *name; ++name) {
        const std::string path = folder.empty() ? *name : folder + "/" + *name;
        PHYSFS_Stat stat{};
        if (!PHYSFS_stat(path.c_str(), &stat)) continue;
        if (stat.filetype == PHYSFS_FILETYPE_DIRECTORY)
            ListFiles(path, files, depth + 1);
        else
            files.push_back(path);
    }
    PHYSFS_freeList(names);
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
        std::vector<std::string> files;
        if (fs.IsMounted()) ListFiles("", files, 0);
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
