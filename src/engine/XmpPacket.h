#pragma once

#include "engine/DocumentInformation.h"

#include <string>

namespace kestrel {

// The XMP metadata packet of archival output (part and conformance from the output type 1..4).
std::string BuildXmpPacket(int outputType, const DocumentInformation& information,
                           const std::string& documentId);

} // namespace kestrel
