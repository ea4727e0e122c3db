// Geometry and colour value types, in design points with the origin at the lower left, y up.
#pragma once
#include <cstdint>

namespace stage {

// Small value types that build on one another: a Rect is a corner point plus a Size, and a
// Transform maps points and, through applyRect, whole rectangles. They own nothing and are copied
// freely. Points, sizes and colours compare member by member, floats exactly; Rect and Transform
// define no comparison.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    // All four edges count as inside, so a point on a border shared by two rectangles is in both.
    // intersection() differs: it treats a shared edge as empty.
    constexpr bool contains(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    Rect intersection(const Rect& o) const;
};

// Opaque colour without alpha; the default is white, not black.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;
    static const Color3B WHITE, BLACK, BLUE, RED;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color4B&) const = default;
};

// An axis-aligned affine map (scale then translate): the engine has no rotation.
struct Transform {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    constexpr Vec2 apply(Vec2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    // The result applies this map first and the parent second, so this offset is scaled by the
    // parent too. Scale 2, offset 3 under scale 10, offset 1 gives scale 20, offset 31: 1 goes to
    // 5, then 51, the same as 20 + 31.
    constexpr Transform then(const Transform& parent) const {
        return {sx * parent.sx, sy * parent.sy, tx * parent.sx + parent.tx, ty * parent.sy + parent.ty};
    }
    Rect applyRect(const Rect& r) const;
    Transform inverse() const;
};

}  // namespace stage
