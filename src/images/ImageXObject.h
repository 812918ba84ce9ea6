#pragma once

#include "engine/IndirectObjectsReferenceRegistry.h"

#include <string>
#include <vector>

namespace kestrel {

// An image stream already written to the output: what a page needs to name and draw it.
struct ImageXObject {
    ObjectId id = 0;
    // Procedure sets the image asks of the page that paints it ("ImageB", "ImageC", "ImageI").
    std::vector<std::string> procSets;
};

} // namespace kestrel
