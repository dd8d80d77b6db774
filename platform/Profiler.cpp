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
    ProfileRecord record{name_ ? name_ : "", colour_, threadName, begin_, GetCounter()};
    Ring& ring = GetRing();
    std::lock_guard lock(ring.mutex);
    if (ring.records.size() < kProfilerCapacity) {
        ring.records.push_back(std::move(record));
    } else {
        ring.records[ring.next] = std::move(record);
    }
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
