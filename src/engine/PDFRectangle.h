#pragma once

namespace kestrel {

// A box in points: lower left and upper right corners.
struct PDFRectangle {
    double left = 0, bottom = 0, right = 0, top = 0;
    bool operator==(const PDFRectangle& other) const {
        return left == other.left && bottom == other.bottom && right == other.right && top == other.top;
    }
};

} // namespace kestrel
