#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"

#include <map>
#include <string>
#include <vector>

namespace kestrel {

// The resources of a page or form: procedure sets and named references per category. Names are a
// prefix and a counter per kind (Im1, Fm1, GS1, FN1); one object keeps one name.
class ResourcesDictionary {
public:
    enum class Kind { Image, Form, ExtGState, Font, ColorSpace, Pattern, Shading, Properties };

    std::string AddMapping(Kind kind, ObjectId id);
    void AddProcSet(const std::string& name);

    const std::vector<std::string>& ProcSets() const { return procSets_; }
    // Name -> object, for one dictionary key ("XObject", "ExtGState", "Font", ...), in name order.
    std::map<std::string, ObjectId> Entries(const std::string& category) const;

    static const char* CategoryOf(Kind kind);

private:
    struct KindState {
        int counter = 0;
        std::map<ObjectId, std::string> names;
    };
    std::map<Kind, KindState> kinds_;
    std::vector<std::string> procSets_;
};

} // namespace kestrel
