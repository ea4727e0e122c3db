/*
 * Holds the colour constants and the rectangle and transform arithmetic that is not inline.
 */
#include "base/Types.h"

#include <algorithm>
#include <cmath>

namespace stage {

const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::RED{255, 0, 0};

Rect Rect::intersection(const Rect& o) const {
    float x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
    float x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
    // Rectangles that merely share an edge count as not overlapping and give a zero size.
    if (x1 <= x0 || y1 <= y0) return Rect(x0, y0, 0, 0);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

Rect Transform::applyRect(const Rect& r) const {
    Vec2 a = apply(r.origin);
    Vec2 b = apply({r.maxX(), r.maxY()});
    // A negative scale swaps the mapped corners, so minimum and absolute difference keep the size
    // non-negative.
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Transform Transform::inverse() const {
    // A zero scale cannot be undone and inverts to 0. Scale 2 with offset 10 inverts to 0.5 and
    // -5: 3 maps to 16 and back to 3.
    float ix = sx != 0 ? 1 / sx : 0, iy = sy != 0 ? 1 / sy : 0;
    return {ix, iy, -tx * ix, -ty * iy};
}

}  // namespace stage
