#pragma once

#include <QColor>

namespace crv415 {

// The contrast ratio of two colours as the Web Content Accessibility Guidelines define it:
// (L1 + 0.05) / (L2 + 0.05) of their relative luminances, the lighter one above; from 1 (the
// same) to 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// The contrast the guidelines ask of graphics that must be made out: 3:1.
inline constexpr double kGraphicsContrast = 3.0;

// The colour the reference's drawing is shown in on background: a blue at the least contrast
// that still reaches kGraphicsContrast against it, darker than a light background and lighter
// than a dark one, so that it can be followed and yet stays beneath the module's own colours.
QColor ReferenceColour(const QColor &background);

} // namespace crv415
