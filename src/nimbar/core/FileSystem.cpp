#include "nimbar/core/FileSystem.h"

#include "nimbar/core/Crc32.h"
#include "nimbar/core/Log.h"
#include "nimbar/core/StringHelpers.h"

#include <physfs.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <new>

namespace {

std::string& DataFolderSetting() {
    static std::string folder;
    return folder;
}

std::string& ArchivePathSetting() {
    static std::string path;
    return path;
}

bool StartsWithFolder(const std::string& path, const std::string& folder, const char* separators) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           std::string(separators).find(path[folder.size()]) != std::string::npos;
}

// "Data/" or "data/" (with the given separators) at the start of `path`.
bool StartsWithDataPrefix(const std::string& path, size_t at, const char* separators) {
    return path.size() > at + 4 && (path.compare(at, 4, "Data") == 0 || path.compare(at, 4, "data") == 0) &&
           std::string(separators).find(path[at + 4]) != std::string::npos;
}

// The name PhysicsFS looks `path` up by: no leading "/", no doubled "/".
std::string ArchiveEntryName(const std::string& path) {
    std::string name;
    for (char c : path)
        if (c != '/' || (!name.empty() && name.back() != '/')) name += c;
    if (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

// An empty file answers with a 0-terminated empty buffer that nobody frees.
const char kEmptyFile[1] = {0};

// Reads up to `claimed` bytes (one more is kept for a terminating 0). A damaged
// directory may claim far more than the entry holds, and only a compressed
// entry can hold more than the whole archive, whose bytes then really arrive:
// so the buffer starts no larger than the archive and grows as bytes come in.
// Memory follows what is read, not what is claimed. Null when out of memory.
std::unique_ptr<char[]> ReadClaimedBytes(PHYSFS_File* file, PHYSFS_sint64 claimed, PHYSFS_sint64 archiveSize,
                                         PHYSFS_sint64& got) {
    constexpr PHYSFS_sint64 kFirstChunk = 1 << 16;
    PHYSFS_sint64 capacity = std::min(claimed, std::max(archiveSize, kFirstChunk));
    std::unique_ptr<char[]> data(new (std::nothrow) char[static_cast<size_t>(capacity) + 1]);
    got = 0;
    while (data && got < claimed) {
        if (got == capacity) {
            capacity = std::min(claimed, capacity * 2);
            std::unique_ptr<char[]> grown(new (std::nothrow) char[static_cast<size_t>(capacity) + 1]);
            if (grown) std::memcpy(grown.get(), data.get(), static_cast<size_t>(got));
            data = std::move(grown);
            if (!data) break;
        }
        const PHYSFS_sint64 read = PHYSFS_readBytes(file, data.get() + got, static_cast<PHYSFS_uint64>(capacity - got));
        if (read <= 0) break;
        got += read;
    }
    return data;
}

} // namespace

void FileSystem::SetDataFolder(const std::string& folder) { DataFolderSetting() = folder.empty() ? "." : folder; }
void FileSystem::SetArchivePath(const std::string& path) { ArchivePathSetting() = path; }
const std::string& FileSystem::GetDataFolder() { return DataFolderSetting(); }
const std::string& FileSystem::GetArchivePath() { return ArchivePathSetting(); }

FileSystem& FileSystem::Get() {
    // Never destroyed: returned bytes stay valid until the process ends.
    static FileSystem* layer = new FileSystem(GetDataFolder(), GetArchivePath());
    return *layer;
}

FileSystem::FileSystem(std::string dataFolder_, std::string archivePath_, std::string archivePassword)
    : dataFolder(std::move(dataFolder_)), archivePath(std::move(archivePath_)) {
    if (!PHYSFS_isInit()) PHYSFS_init(nullptr);
    cache.reserve(1024);
    if (!PHYSFS_isInit() || archivePath.empty()) return;
    // The directory is checked before PhysicsFS sees the archive: a damaged
    // one (or one holding links, which PhysicsFS follows by reading as many
    // bytes as the link claims) is never mounted.
    if (!directory.Load(archivePath)) {
        Log::Get().Print("[FileSystem] %s %s: not mounted, every read is missing\n", archivePath.c_str(),
                         directory.GetError().c_str());
        return;
    }
    // Mounting an archive that is already mounted succeeds without adding it
    // again; the layer that mounted it first keeps it, so this one must not
    // unmount it when it goes.
    const bool mountedBefore = PHYSFS_getMountPoint(archivePath.c_str()) != nullptr;
    if (!PHYSFS_mount(archivePath.c_str(), nullptr, 1)) {
        Log::Get().Print("[FileSystem] cannot mount %s: %s\n", archivePath.c_str(),
                         PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return;
    }
    mounted = true;
    password = std::move(archivePassword);
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(archivePath, error);
    archiveSize = error ? 0 : static_cast<int64_t>(std::min<std::uintmax_t>(bytes, INT64_MAX));
    ownsMount = !mountedBefore;
}

FileSystem::~FileSystem() {
    if (ownsMount) PHYSFS_unmount(archivePath.c_str());
}

std::string FileSystem::ResolveDataPath(const std::string& path) const {
    const std::string& d = dataFolder;
    if (d.empty()) return path;
    if (path.empty()) return d + "/";
    if (StartsWithFolder(path, d, "\\/")) return path;
    const size_t start = path.find_first_not_of("./\\");
    const std::string rest = start == std::string::npos ? std::string() : path.substr(start);
    if (StartsWithDataPrefix(rest, 0, "\\/")) return d + "/" + rest.substr(5);
    return d + "/" + rest;
}

void FileSystem::NormalizePath(std::string& path) {
    if (path.empty()) return;
    if (path[0] == '.') path.erase(0, 1);
    // One pass that folds every run of separators into one "/": normalising
    // twice must change nothing, or one file would be cached under two keys.
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c != '/' || out.empty() || out.back() != '/') out += c;
    }
    path = std::move(out);
}

std::string FileSystem::MakeRelativeDataPath(const std::string& path) const {
    std::string p = path;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (!dataFolder.empty() && StartsWithFolder(p, dataFolder, "/")) return p.substr(dataFolder.size() + 1);
    if (StartsWithDataPrefix(p, 0, "/")) return p.substr(5);
    if (p.compare(0, 2, "./") == 0 && StartsWithDataPrefix(p, 2, "/")) return p.substr(7);
    return p;
}

std::string FileSystem::CacheKey(const std::string& path) const {
    std::string key = ResolveDataPath(path);
    NormalizePath(key);
    return ToLowerAscii(key);
}

const FileSystem::CacheEntry* FileSystem::FindCached() {
    lastHash = Crc32(lastPath.data(), lastPath.size(), true);
    const std::string lower = ToLowerAscii(lastPath);
    for (const CacheEntry& entry : cache)
        if (entry.hash == lastHash && entry.lowerPath == lower) return &entry;
    return nullptr;
}

void FileSystem::AddToCache(std::unique_ptr<char[]> data, int length) {
    if (data && length > 0) cache.push_back({lastHash, ToLowerAscii(lastPath), length, std::move(data)});
}

void FileSystem::UseArchiveSpelling() {
    if (!IsMounted() || lastPath.empty() || PHYSFS_exists(lastPath.c_str())) return;
    if (const std::string* spelling = directory.FindSpelling(ArchiveEntryName(lastPath))) lastPath = *spelling;
}

std::unique_ptr<char[]> FileSystem::ReadFromArchive(int& length) const {
    length = 0;
    if (!IsMounted() || lastPath.empty() || !PHYSFS_exists(lastPath.c_str())) return nullptr;
    const std::string entry = password.empty() ? lastPath : lastPath + "$" + password;
    PHYSFS_File* file = PHYSFS_openRead(entry.c_str());
    if (!file) {
        Log::Get().Print("[FileSystem] cannot open %s: %s\n", lastPath.c_str(),
                         PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode()));
        return nullptr;
    }
    const PHYSFS_sint64 size = PHYSFS_fileLength(file);
    if (size < 0 || size >= INT_MAX) {
        Log::Get().Print("[FileSystem] %s has no usable length (%lld)\n", lastPath.c_str(),
                         static_cast<long long>(size));
        PHYSFS_close(file);
        return nullptr;
    }
    PHYSFS_sint64 got = 0;
    std::unique_ptr<char[]> data = ReadClaimedBytes(file, size, archiveSize, got);
    PHYSFS_close(file);
    if (!data) {
        Log::Get().Print("[FileSystem] no memory for %s (%lld bytes)\n", lastPath.c_str(), static_cast<long long>(size));
        return nullptr;
    }
    if (got != size) {
        // A truncated or corrupt entry, or a wrong password that passed the
        // scheme's one-byte check: never hand out (or cache) partial bytes.
        Log::Get().Print("[FileSystem] short read of %s (%lld of %lld bytes)\n", lastPath.c_str(),
                         static_cast<long long>(got), static_cast<long long>(size));
        return nullptr;
    }
    if (!MatchesDirectory(data.get(), static_cast<int>(size))) return nullptr;
    data[static_cast<size_t>(size)] = 0;
    length = static_cast<int>(size);
    return data;
}

bool FileSystem::MatchesDirectory(const char* data, int length) const {
    const uint32_t* expected = directory.FindCrc(ArchiveEntryName(lastPath));
    if (!expected) {
        Log::Get().Print("[FileSystem] %s has no single record in the archive's directory to check it against\n",
                         lastPath.c_str());
        return false;
    }
    const uint32_t crc = Crc32(data, static_cast<size_t>(length));
    if (crc == *expected) return true;
    // The traditional encryption checks a password against one byte only:
    // about 1 in 256 wrong passwords gets this far, stored entries then read
    // as garbage of the right length, as does a damaged entry.
    Log::Get().Print("[FileSystem] %s fails its CRC-32 check (%08x, the archive records %08x): wrong password or "
                     "damaged entry\n",
                     lastPath.c_str(), crc, *expected);
    return false;
}

const char* FileSystem::ReadFile(const std::string& path, int& length) {
    length = 0;
    if (path.empty()) return nullptr;
    lastPath = ResolveDataPath(path);
    NormalizePath(lastPath);
    if (memoryFiles) {
        const auto held = memoryFiles->find(ToLowerAscii(lastPath));
        if (held != memoryFiles->end() && held->second.size() < INT_MAX) {
            length = static_cast<int>(held->second.size());
            return held->second.c_str();
        }
    }
    if (const CacheEntry* hit = FindCached()) {
        length = hit->length;
        return hit->data.get();
    }

    UseArchiveSpelling();
    std::unique_ptr<char[]> data = ReadFromArchive(length);
    const char* result = data ? (length > 0 ? data.get() : kEmptyFile) : nullptr;
    AddToCache(std::move(data), length);
    if (readObserver) readObserver(length);
    return result;
}

bool FileSystem::ReadFileToVector(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    int length = 0;
    const char* data = ReadFile(path, length);
    if (!data) return false;
    bytes.assign(data, data + length);
    return true;
}

bool FileSystem::ReadFileToString(const std::string& path, std::string& text) {
    text.clear();
    int length = 0;
    const char* data = ReadFile(path, length);
    if (!data) return false;
    text.assign(data, static_cast<size_t>(length));
    return true;
}
