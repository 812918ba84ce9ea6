#pragma once

#include <cstdint>

namespace colourclustering {

// The text of a ColorClusteringResult code; a generic text for any other code. Never null.
const char* ResultText(int32_t code);

} // namespace colourclustering
