// Masks drawn as text ('#' = mask pixel), so mask tests read as pictures.
#pragma once

#include "MaskBitmap.h"

#include <string>
#include <vector>

namespace clusteringtest {

colourclustering::MaskBitmap MaskFromArt(const std::vector<std::string>& rows);
std::vector<std::string> ArtFromMask(const colourclustering::MaskBitmap& mask);

} // namespace clusteringtest
