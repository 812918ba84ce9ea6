#pragma once

#include "engine/Status.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrel {

using ObjectId = uint32_t;

// The table of indirect objects: where each was written, for the cross-reference table.
class IndirectObjectsReferenceRegistry {
public:
    static constexpr int64_t kMaxXrefPosition = 10000000000LL; // what fits in 10 digits

    struct Entry {
        bool written = false;
        bool inXref = true;
        int64_t position = 0;
        bool inUse = true;
        uint32_t generation = 0;
    };

    IndirectObjectsReferenceRegistry() { Reset(); }

    ObjectId NewObjectId();
    Status MarkObjectAsWritten(ObjectId id, int64_t position);
    Status DeleteObject(ObjectId id);
    const Entry* Find(ObjectId id) const { return id < entries_.size() ? &entries_[id] : nullptr; }
    size_t Count() const { return entries_.size(); }
    // Back to the single free entry of object 0.
    void Reset();

private:
    std::vector<Entry> entries_;
};

} // namespace kestrel
