#pragma once
// Whole-file reads from the encrypted data archive, cached for the process.
//
//   FileSystem::SetDataFolder("DataTesmar");            // start-up, before the
//   FileSystem::SetArchivePath("./Veltrions-Tesmar.sts"); // first Get()
//   int length = 0;
//   const char* bytes = FileSystem::Get().ReadFile("img/a.png", length);
//
// Paths are resolved under the data folder ("img/a.png", "./img/a.png",
// "Data/img/a.png" and "DataTesmar\\img\\a.png" name one file). The returned
// bytes are 0-terminated, owned by the cache and valid for the whole process;
// callers copy before changing them. Look-ups ignore ASCII case. Nothing is
// read from the data folder on disk: only the archive is searched.
//
// Every read from the archive is checked against the CRC-32 that the
// archive's own directory records for the entry (read once at mount): a
// wrong password that passes the encryption's one-byte check, or a damaged
// entry, reads as missing with a log line and is not cached.
//
// Every uncached read reports its length (0 when missing) to the read
// observer; the loader bar draws a frame from it.
//
// Files held in memory (SetMemoryFiles) are found before the archive: the
// fuzz programs answer an effect's reads from their input this way.
#include "nimbar/core/ZipDirectory.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FileSystem {
public:
    static constexpr const char* kArchivePassword = "Quiet owls hum softly over jade cliffs.";

    // The process-wide layer, created (and the archive mounted) on first call.
    static FileSystem& Get();

    // Process-wide settings read by Get() on its first call.
    static void SetDataFolder(const std::string& folder); // empty means "."
    static void SetArchivePath(const std::string& path);
    static const std::string& GetDataFolder();
    static const std::string& GetArchivePath();

    // A layer of its own over `archivePath` (tests); unmounts it when destroyed,
    // unless another layer had mounted it first.
    FileSystem(std::string dataFolder, std::string archivePath, std::string archivePassword = kArchivePassword);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Null with length 0 when missing; an empty file gives "" with length 0.
    const char* ReadFile(const std::string& path, int& length);
    bool ReadFileToVector(const std::string& path, std::vector<uint8_t>& bytes);
    bool ReadFileToString(const std::string& path, std::string& text);

    std::string ResolveDataPath(const std::string& path) const;
    static void NormalizePath(std::string& path);
    std::string MakeRelativeDataPath(const std::string& path) const;
    // The one key of every spelling of a file's path (resolved under the data
    // folder, separators folded, ASCII case folded), as the cache looks it up.
    std::string CacheKey(const std::string& path) const;

    bool IsMounted() const { return mounted; }
    const std::string& GetLastPath() const { return lastPath; }

    void SetReadObserver(std::function<void(int length)> observer) { readObserver = std::move(observer); }

    // Files by CacheKey, read before the archive while set (null: none).
    // Their bytes are handed out as they are (a std::string ends in a 0),
    // neither cached nor reported to the read observer; the caller keeps the
    // map unchanged while anything it handed out may still be read.
    using MemoryFiles = std::map<std::string, std::string>;
    void SetMemoryFiles(const MemoryFiles* files) { memoryFiles = files; }

private:
    struct CacheEntry {
        uint32_t hash;
        std::string lowerPath; // tells two paths of one CRC-32 apart
        int length;
        std::unique_ptr<char[]> data; // length bytes and a 0; never moves
    };

    const CacheEntry* FindCached();
    void AddToCache(std::unique_ptr<char[]> data, int length);
    // Entries are found by their exact name: a path the archive misses becomes
    // the entry's own spelling, when exactly one entry differs from it only in case.
    void UseArchiveSpelling();
    std::unique_ptr<char[]> ReadFromArchive(int& length) const;
    bool MatchesDirectory(const char* data, int length) const;

    std::string dataFolder;
    std::string archivePath;
    std::string password; // empty for an archive without encryption
    ZipDirectory directory; // the archive's own CRC-32 of each entry
    bool mounted = false; // this layer's archive is mounted, by it or by an earlier layer
    bool ownsMount = false;
    int64_t archiveSize = 0; // bytes of the archive file; 0 when unknown
    std::vector<CacheEntry> cache;
    std::string lastPath;
    uint32_t lastHash = 0;
    std::function<void(int)> readObserver;
    const MemoryFiles* memoryFiles = nullptr;
};
