#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"
#include "engine/Status.h"

#include <set>
#include <string>

namespace kestrel {

class ObjectsContext;

// One open dictionary: writes its keys, one per line, indented by its nesting depth.
class DictionaryContext {
public:
    DictionaryContext(ObjectsContext& objects, size_t indentLevel)
        : objects_(objects), indentLevel_(indentLevel) {}

    // Fails (and writes nothing) for a key already written in this dictionary.
    Status WriteKey(const std::string& key);
    bool HasKey(const std::string& key) const { return keys_.count(key) > 0; }

    void PutBooleanValue(bool value);
    void PutIntegerValue(long long value);
    void PutRealValue(double value);
    void PutNameValue(const std::string& name);
    void PutLiteralStringValue(const std::string& bytes);
    void PutBytesAsHexValue(const std::string& bytes);
    void PutReferenceValue(ObjectId id, uint32_t generation = 0);
    void PutNewObjectReferenceValue(ObjectId id) { PutReferenceValue(id, 0); }
    void PutRectangleValue(double left, double bottom, double right, double top);

    size_t IndentLevel() const { return indentLevel_; }

private:
    ObjectsContext& objects_;
    size_t indentLevel_;
    std::set<std::string> keys_;
};

} // namespace kestrel
