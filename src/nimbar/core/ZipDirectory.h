#pragma once
// The CRC-32 of every entry of a ZIP archive, read from the archive's own
// central directory. PhysicsFS reads the entries but neither checks nor
// exposes their checksums, and the traditional encryption checks a password
// against one byte only, so the file system compares each read with these.
//
//   ZipDirectory directory;
//   if (!directory.Load("./Data.sts")) Log(directory.GetError());
//   if (const uint32_t* crc = directory.FindCrc("DataTesmar/img/a.png")) ...
//
// Only the directory is read: its end record within the file's last 64 KiB,
// then (ZIP64 or not) the directory just before it. Every count, size and
// offset is checked against the file's size before it is used; data in front
// of the archive (a self-extractor) is allowed, as PhysicsFS allows it.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <unordered_map>

class ZipDirectory {
public:
    // Reads the directory of the archive at `archivePath`; false (with the
    // reason in GetError) when it is missing or malformed, or holds a link
    // entry, leaving no entries.
    bool Load(const std::string& archivePath);

    // The CRC-32 recorded for the entry named exactly `name` ("DataTesmar/a.txt");
    // null when no entry or more than one entry has that name.
    const uint32_t* FindCrc(const std::string& name) const;
    // The name of the one entry that is `name` but for ASCII case; null when
    // no entry or several spellings of it are.
    const std::string* FindSpelling(const std::string& name) const;

    const std::string& GetError() const { return error; }
    size_t GetEntryCount() const { return crcs.size(); }

private:
    // Where the central directory is: `size` bytes ending at `end`, the offset
    // of the end record that follows it, holding `count` entries.
    struct Extent {
        uint64_t count = 0;
        uint64_t size = 0;
        uint64_t end = 0;
    };

    bool ReadZip64Extent(std::ifstream& file, Extent& extent);
    bool ReadEntries(std::ifstream& file, const Extent& extent);
    void AddEntry(std::string name, uint32_t crc);
    bool Fail(std::string reason);

    // No value: the name occurs twice, and which bytes a reader gets is unknown.
    std::unordered_map<std::string, std::optional<uint32_t>> crcs;
    // Lower-cased name -> the entry's own name; no value: several spellings.
    std::unordered_map<std::string, std::optional<std::string>> spellings;
    std::string error;
};
