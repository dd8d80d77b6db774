#pragma once
// A fresh temporary directory made the working directory for one test:
// settings stores and other working-directory files land there, and both the
// directory and the previous working directory come back on destruction.
//
//   ScopedWorkingDirectory dir;
//   store.SaveFile();                  // writes dir.Path() / "<store>.json"
#include <filesystem>
#include <string>

class ScopedWorkingDirectory {
public:
    ScopedWorkingDirectory();
    ~ScopedWorkingDirectory();
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Writes `text` to the file `name` in the directory.
    void WriteFile(const std::string& name, const std::string& text) const;
    // The whole file `name` of the directory; empty when it does not exist.
    std::string ReadFile(const std::string& name) const;

private:
    std::filesystem::path previous;
    std::filesystem::path path;
};
