#pragma once

namespace curvemath {

// A point or vector of the plane in double precision; the library's only geometric type.
struct Vec2 {
    double x = 0.0;
    double y = 0.0;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}

constexpr Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}

constexpr Vec2 operator*(double s, Vec2 a) {
    return {s * a.x, s * a.y};
}

// The point at t on the way from a to b. Written as a weighted sum rather than a + t(b - a) so
// that t = 0 and t = 1 give a and b exactly, and no intermediate exceeds the inputs' magnitude.
constexpr Vec2 Lerp(Vec2 a, Vec2 b, double t) {
    return {(1.0 - t) * a.x + t * b.x, (1.0 - t) * a.y + t * b.y};
}

} // namespace curvemath
