#pragma once

#include "core/palette.h"

#include <QColor>

namespace crv415 {

// A palette colour (0x00BBGGRR) to the toolkit's colour and back.
inline QColor ToQColor(TColor color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

inline TColor ToTColor(const QColor &color) {
    return TColor(color.red() & 0xFF) | (TColor(color.green() & 0xFF) << 8) |
           (TColor(color.blue() & 0xFF) << 16);
}

} // namespace crv415
