#pragma once
// A small in-memory profiler: named threads and named, coloured time blocks.
// Blocks are kept in a ring of the most recent kProfilerCapacity records and
// are never written out; tests and debugging read them back.
//
//   platform::ProfilerSetThreadName("Main");
//   { platform::ProfileBlock block("Loop", 0xff9e9e9e); ... }
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr size_t kProfilerCapacity = 16384;

struct ProfileRecord {
    std::string name;
    uint32_t colour = 0;
    std::string thread; // the name given to the thread, empty when unnamed
    uint64_t begin = 0; // GetCounter ticks
    uint64_t end = 0;
};

void ProfilerSetThreadName(const char* name);
std::string ProfilerGetThreadName(); // of the calling thread

// Records one block from construction to destruction.
class ProfileBlock {
public:
    ProfileBlock(const char* name, uint32_t colour);
    ~ProfileBlock();
    ProfileBlock(const ProfileBlock&) = delete;
    ProfileBlock& operator=(const ProfileBlock&) = delete;

private:
    const char* name_;
    uint32_t colour_;
    uint64_t begin_;
};

std::vector<ProfileRecord> ProfilerGetRecords(); // oldest first
void ProfilerClear(); // every record, and the ring's memory

} // namespace platform
