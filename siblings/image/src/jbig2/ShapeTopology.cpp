#include "jbig2/ShapeTopology.h"

#include "jbig2/BilevelImage.h"
#include "jbig2/ComponentFinder.h"

namespace kimg {
namespace {

// Pieces of ink up to this many pixels are dots and accents.
constexpr uint32_t kSmallPiece = 40;

// The Euler number of the ink with 8-connected ink (pieces minus holes), from the 2 x 2 windows of the
// bitmap framed by white: those with one ink pixel, three, and two on a diagonal.
int eulerNumber(const BilevelImage& bitmap) {
    int one = 0, three = 0, diagonal = 0;
    for (int y = -1; y < bitmap.height(); ++y)
        for (int x = -1; x < bitmap.width(); ++x) {
            const int a = bitmap.pixel(x, y), b = bitmap.pixel(x + 1, y), c = bitmap.pixel(x, y + 1),
                      d = bitmap.pixel(x + 1, y + 1);
            const int ink = a + b + c + d;
            one += ink == 1;
            three += ink == 3;
            diagonal += ink == 2 && a == d;
        }
    return (one - three - 2 * diagonal) / 4;
}

} // namespace

ShapeTopology topologyOf(const BilevelImage& bitmap) {
    Components components;
    findComponents(bitmap, size_t(bitmap.width()) * size_t(bitmap.height()), components);
    ShapeTopology topology;
    topology.pieces = int(components.size());
    topology.holes = topology.pieces - eulerNumber(bitmap);
    for (size_t i = 0; i < components.size(); ++i)
        if (components.pixels(i) <= kSmallPiece) {
            const ComponentBox& box = components.box(i);
            topology.smallPieces.push_back({box.x, box.y, box.width, box.height});
        }
    return topology;
}

} // namespace kimg
