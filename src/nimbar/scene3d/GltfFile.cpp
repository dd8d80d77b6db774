/*
 * Joins the document parser to the archive: the main file's bytes go in with a callback that
 * fetches its external files, and the parser's list of problems comes out as log lines.
 */
#include "nimbar/scene3d/GltfFile.h"

#include "nimbar/core/FileSystem.h"
#include "nimbar/core/Log.h"

namespace {

// The folder part of an archive path ("" for a file at the top).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    // "mesh/Tunnel.glb" gives "mesh", without the slash.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool ReadFromArchive(const std::string& path, std::vector<uint8_t>& bytes) {
    return FileSystem::Get().ReadFileToVector(path, bytes);
}

} // namespace

bool ReadGltfFile(const std::string& path, platform::GltfDocument& document) {
    int length = 0;
    const char* bytes = FileSystem::Get().ReadFile(path, length);
    if (!bytes) {
        // A document reused by the caller must not still hold an earlier file when this one is
        // missing.
        document.Clear();
        Log::Get().Print("[gltf] %s: file not found\n", path.c_str());
        return false;
    }
    const bool read = document.Load(reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length),
                                    FolderOf(path), &ReadFromArchive);
    for (const std::string& problem : document.problems) Log::Get().Print("[gltf] %s: %s\n", path.c_str(), problem.c_str());
    if (!read) Log::Get().Print("[gltf] %s: not loaded\n", path.c_str());
    return read;
}
