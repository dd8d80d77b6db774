#include "platform/Profiler.h"

#include "platform/Clock.h"

#include <mutex>

namespace platform {
namespace {

struct Ring {
    std::mutex mutex;
    std::vector<ProfileRecord> records; // grows to kProfilerCapacity, then wraps
    size_t next = 0;
};

Ring& GetRing() {
    static Ring ring;
    return ring;
}

thread_local std::string threadName;

} // namespace

void ProfilerSetThreadName(const char* name) { threadName = name ? name : ""; }

std::string ProfilerGetThreadName() { return threadName; }

ProfileBlock::ProfileBlock(const char* name, uint32_t colour)
    : name_(name), colour_(colour), begin_(GetCounter()) {}

ProfileBlock::~ProfileBlock() {
    const uint64_t end = GetCounter();
    Ring& ring = GetRing();
    std::lock_guard lock(ring.mutex);
    if (ring.records.size() < kProfilerCapacity) ring.records.emplace_back(); // ring.next is the new one
    // Written in place: a wrapped slot's strings keep their room, so a block
    // of the main loop allocates nothing once the ring is full.
    ProfileRecord& record = ring.records[ring.next];
    record.name.assign(name_ ? name_ : "");
    record.colour = colour_;
    record.thread.assign(threadName);
    record.begin = begin_;
    record.end = end;
    ring.next = (ring.next + 1) % kProfilerCapacity;
}

std::vector<ProfileRecord> ProfilerGetRecords() {
    Ring& ring = GetRing();
    std::lock_guard lock(ring.mutex);
    if (ring.records.size() < kProfilerCapacity) return ring.records;
    std::vector<ProfileRecord> ordered(ring.records.begin() + ring.next, ring.records.end());
    ordered.insert(ordered.end(), ring.records.begin(), ring.records.begin() + ring.next);
    return ordered;
}

void ProfilerClear() {
    Ring& ring = GetRing();
    std::lock_guard lock(ring.mutex);
    std::vector<ProfileRecord>().swap(ring.records);
    ring.next = 0;
}

} // namespace platform
