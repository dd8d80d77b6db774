// Data paths: resolving under the data folder, normalising (twice changes
// nothing, or one file would be cached under two keys) and making stored
// paths relative again, with the production's folder and with ".".
#include "FuzzSupport.h"
#include "nimbar/core/FileSystem.h"

void fuzz::Setup() {}

void fuzz::Run(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Text(data, size);
    static FileSystem production("DataTesmar", "");
    static FileSystem dot(".", "");
    for (FileSystem* fs : {&production, &dot}) {
        std::string resolved = fs->ResolveDataPath(path);
        FileSystem::NormalizePath(resolved);
        std::string again = resolved;
        FileSystem::NormalizePath(again);
        FUZZ_CHECK(again == resolved);
        fs->MakeRelativeDataPath(path);
        fs->MakeRelativeDataPath(resolved);
    }
}
