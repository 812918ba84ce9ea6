#pragma once

#include "interface/HandleRegistry.h"

#include <memory>
#include <unordered_map>

namespace kestrel {

// The objects of one kind that a writer has handed to the host: owned here and recorded as live handles
// of the writer until the host gives them back, or else until the writer goes.
template <typename Object> class HeldHandles {
public:
    HeldHandles(HandleKind kind, WriterInstance* writer) : kind_(kind), writer_(writer) {}
    ~HeldHandles() { Clear(); }
    HeldHandles(const HeldHandles&) = delete;
    HeldHandles& operator=(const HeldHandles&) = delete;

    // The handle for object (null for none).
    Object* Hand(std::unique_ptr<Object> object) {
        Object* handed = object.get();
        if (!handed)
            return nullptr;
        objects_.emplace(handed, std::move(object));
        try {
            handles::Add(handed, kind_, writer_);
        } catch (...) {
            objects_.erase(handed);
            throw;
        }
        return handed;
    }

    // Takes back a handle of this writer's, no longer live; null when it is not one.
    std::unique_ptr<Object> Take(const void* handle) {
        const auto found = objects_.find(handle);
        if (found == objects_.end())
            return nullptr;
        handles::Remove(handle, kind_);
        std::unique_ptr<Object> taken = std::move(found->second);
        objects_.erase(found);
        return taken;
    }

    // Destroys everything not given back.
    void Clear() noexcept {
        for (const auto& held : objects_)
            handles::Remove(held.first, kind_);
        objects_.clear();
    }

private:
    HandleKind kind_;
    WriterInstance* writer_;
    std::unordered_map<const void*, std::unique_ptr<Object>> objects_;
};

} // namespace kestrel
