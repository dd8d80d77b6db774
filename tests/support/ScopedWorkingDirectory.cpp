/*
 * Creates a uniquely named directory, enters it, and on destruction goes back and deletes it with
 * its contents. The working directory belongs to the whole process, so nested instances must end
 * in reverse order.
 */
#include "support/ScopedWorkingDirectory.h"

#include <fstream>
#include <iterator>
#include <random>

ScopedWorkingDirectory::ScopedWorkingDirectory() : previous(std::filesystem::current_path()) {
    // Several test processes run at once: a random name keeps their directories apart.
    std::random_device random;
    // create_directory returns false when the name is already taken, and another is drawn.
    do {
        path = std::filesystem::temp_directory_path() / ("nimbar-test-" + std::to_string(random()));
    } while (!std::filesystem::create_directory(path));
    std::filesystem::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory() {
    // The error code overloads keep the destructor from throwing; the directory is left before it
    // is removed.
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(path, ignored);
}

void ScopedWorkingDirectory::WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(path / name, std::ios::binary) << text;
}

std::string ScopedWorkingDirectory::ReadFile(const std::string& name) const {
    std::ifstream file(path / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}
