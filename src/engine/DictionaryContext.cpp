/*
 * Writes the entries of one open dictionary, passing each on to the output at once and remembering
 * only the key names. WriteKey leaves its line open after a space, so exactly one value must
 * follow: a Put call here, or an array or nested dictionary written through the ObjectsContext.
 * The value ends the line.
 */
#include "engine/DictionaryContext.h"

#include "base/TraceLog.h"
#include "engine/ObjectsContext.h"

namespace kestrel {

// The insertion both tests and records the key. After a Failure the caller must leave out the
// value too, or it would stand without a key.
Status DictionaryContext::WriteKey(const std::string& key) {
    if (!keys_.insert(key).second) {
        TRACE_LOG("DictionaryContext::WriteKey, Duplicate key error. Cannot write multiple keys in the same "
                  "dictionary. key reused - %s",
                  key.c_str());
        return Status::Failure;
    }
    // Entries sit one tab deeper than their dictionary: level 0 gives one tab.
    objects_.Writer().WriteRaw(std::string(indentLevel_ + 1, '\t'));
    objects_.Writer().PutName(key, TokenEnd::Space);
    return Status::Success;
}

void DictionaryContext::PutBooleanValue(bool value) {
    objects_.Writer().PutBoolean(value, TokenEnd::NewLine);
}

void DictionaryContext::PutIntegerValue(long long value) {
    objects_.Writer().PutInteger(value, TokenEnd::NewLine);
}

void DictionaryContext::PutRealValue(double value) {
    objects_.Writer().PutReal(value, TokenEnd::NewLine);
}

void DictionaryContext::PutNameValue(const std::string& name) {
    objects_.Writer().PutName(name, TokenEnd::NewLine);
}

void DictionaryContext::PutLiteralStringValue(const std::string& bytes) {
    objects_.PutLiteralString(bytes, TokenEnd::NewLine);
}

void DictionaryContext::PutBytesAsHexValue(const std::string& bytes) {
    objects_.PutBytesAsHex(bytes, TokenEnd::NewLine);
}

void DictionaryContext::PutReferenceValue(ObjectId id, uint32_t generation) {
    objects_.PutReference(id, generation, TokenEnd::NewLine);
}

void DictionaryContext::PutRectangleValue(double left, double bottom, double right, double top) {
    PrimitiveWriter& writer = objects_.Writer();
    writer.OpenArray();
    for (double value : {left, bottom, right, top})
        writer.PutReal(value, TokenEnd::Space);
    writer.CloseArray(TokenEnd::NewLine);
}

} // namespace kestrel
