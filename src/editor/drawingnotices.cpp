/*
 * Keeps one text for each kind of notice and paints those that are not empty, top to bottom in the
 * order of the enumeration.
 */
#include "editor/drawingnotices.h"

#include <QPainter>

#include <algorithm>

namespace crv415 {

bool DrawingNotices::Set(Kind kind, const QString &text) {
    QString &line = lines_.at(static_cast<size_t>(kind));
    if (line == text) {
        return false;
    }
    line = text;
    return true;
}

const QString &DrawingNotices::Text(Kind kind) const {
    return lines_.at(static_cast<size_t>(kind));
}

void DrawingNotices::Paint(QPainter &painter, QSize area, const QColor &background) const {
    constexpr int kLeft = 208;
    constexpr int kTop = 8;
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    painter.save();
    painter.setPen(background.lightness() < 128 ? Qt::white : Qt::black);
    // An area 800 wide leaves 800 - 208 - 8 = 584 for the text; a narrow one still gets 1.
    QRect box(kLeft, kTop, std::max(1, area.width() - kLeft - kTop), area.height() - 2 * kTop);
    for (const QString &line : lines_) {
        if (line.isEmpty()) {
            continue;
        }
        QRect drawn;
        painter.drawText(box, kFlags, line, &drawn);
        // Continues beneath the wrapped height, so lines never overlap.
        box.setTop(drawn.bottom() + 1);
    }
    painter.restore();
}

} // namespace crv415
