/*
 * Hands out the names by which content streams refer to objects, and lists them by resource
 * category for writing. AddMapping stores names per kind and object, and Entries turns that round
 * into names with their objects, merging kinds that share a category.
 */
#include "engine/ResourcesDictionary.h"

#include <algorithm>

namespace kestrel {

namespace {

// Images and forms are numbered separately but land in the same category, so their prefixes must
// differ: Im1 and Fm1 can stand side by side.
const char* PrefixOf(ResourcesDictionary::Kind kind) {
    switch (kind) {
    case ResourcesDictionary::Kind::Image:
        return "Im";
    case ResourcesDictionary::Kind::Form:
        return "Fm";
    case ResourcesDictionary::Kind::ExtGState:
        return "GS";
    case ResourcesDictionary::Kind::Font:
        return "FN";
    case ResourcesDictionary::Kind::ColorSpace:
        return "CS";
    case ResourcesDictionary::Kind::Pattern:
        return "Pt";
    case ResourcesDictionary::Kind::Shading:
        return "Sh";
    case ResourcesDictionary::Kind::Properties:
        return "Pr";
    }
    return "R";
}

} // namespace

const char* ResourcesDictionary::CategoryOf(Kind kind) {
    switch (kind) {
    case Kind::Image:
    case Kind::Form:
        return "XObject";
    case Kind::ExtGState:
        return "ExtGState";
    case Kind::Font:
        return "Font";
    case Kind::ColorSpace:
        return "ColorSpace";
    case Kind::Pattern:
        return "Pattern";
    case Kind::Shading:
        return "Shading";
    case Kind::Properties:
        return "Properties";
    }
    return "XObject";
}

// Adding an object again under the same kind returns its earlier name and leaves the counter
// alone. Under another kind it gets a second name.
std::string ResourcesDictionary::AddMapping(Kind kind, ObjectId id) {
    KindState& state = kinds_[kind];
    auto found = state.names.find(id);
    if (found != state.names.end())
        return found->second;
    const std::string name = PrefixOf(kind) + std::to_string(++state.counter);
    state.names.emplace(id, name);
    return name;
}

// Duplicates are ignored and the order of first addition is kept.
void ResourcesDictionary::AddProcSet(const std::string& name) {
    if (std::find(procSets_.begin(), procSets_.end(), name) == procSets_.end())
        procSets_.push_back(name);
}

// The result is sorted as text, so Im10 comes before Im2. A category without entries gives an
// empty map.
std::map<std::string, ObjectId> ResourcesDictionary::Entries(const std::string& category) const {
    std::map<std::string, ObjectId> entries;
    for (const auto& [kind, state] : kinds_)
        if (category == CategoryOf(kind))
            for (const auto& [id, name] : state.names)
                entries.emplace(name, id);
    return entries;
}

} // namespace kestrel
