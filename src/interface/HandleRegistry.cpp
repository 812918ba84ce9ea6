#include "interface/HandleRegistry.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace kestrel::handles {

namespace {

// Addresses are kept inverted, so the leak detector (the library's own tests or a host's) still sees a
// writer or page that the host never released as lost rather than as held by this record.
std::uintptr_t Hidden(const void* object) {
    return ~reinterpret_cast<std::uintptr_t>(object);
}

struct Entry {
    HandleKind kind;
    std::uintptr_t writer;
};

using Entries = std::unordered_map<std::uintptr_t, Entry>;

struct Record {
    std::mutex mutex;
    Entries entries;
};

// Never destroyed: a host may still release its handles from its own static destructors.
Record& TheRecord() {
    static Record* const record = new Record();
    return *record;
}

// The entry of a live handle of this kind, or the end; the caller holds the record's mutex.
Entries::iterator Find(Entries& entries, const void* object, HandleKind kind) {
    const auto found = entries.find(Hidden(object));
    return found != entries.end() && found->second.kind == kind ? found : entries.end();
}

} // namespace

void Add(const void* object, HandleKind kind, WriterInstance* writer) {
    Record& record = TheRecord();
    const std::lock_guard<std::mutex> lock(record.mutex);
    record.entries.insert_or_assign(Hidden(object), Entry{kind, Hidden(writer)});
}

bool Remove(const void* object, HandleKind kind) noexcept {
    Record& record = TheRecord();
    const std::lock_guard<std::mutex> lock(record.mutex);
    const auto found = Find(record.entries, object, kind);
    if (found == record.entries.end())
        return false;
    record.entries.erase(found);
    return true;
}

bool IsLive(const void* object, HandleKind kind) noexcept {
    Record& record = TheRecord();
    const std::lock_guard<std::mutex> lock(record.mutex);
    return Find(record.entries, object, kind) != record.entries.end();
}

WriterInstance* WriterOf(const void* object, HandleKind kind) noexcept {
    Record& record = TheRecord();
    const std::lock_guard<std::mutex> lock(record.mutex);
    const auto found = Find(record.entries, object, kind);
    return found == record.entries.end() ? nullptr : reinterpret_cast<WriterInstance*>(~found->second.writer);
}

} // namespace kestrel::handles
