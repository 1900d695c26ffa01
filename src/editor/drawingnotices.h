#pragma once

#include <QColor>
#include <QSize>
#include <QString>

#include <array>

class QPainter;

namespace crv415 {

// What the window has to say over the drawing area, one line of each kind: a routine that
// runs long, a routine stopped after a fault, the module's process growing, the comparison with the
// reference, recovery that cannot be written. The lines are the window's, never the module's
// picture: the window paints them last, and leaves them out of every picture it exports or renders.
class DrawingNotices {
public:
    // In the order the lines are shown, top to bottom.
    enum class Kind { Running, Suspension, Memory, Comparison, Recovery, Count };

    // An empty text clears the line. True when the line changed.
    bool Set(Kind kind, const QString &text);
    bool Clear(Kind kind) { return Set(kind, QString()); }
    const QString &Text(Kind kind) const;

    // The lines one beneath another, right of the control panel, a long one wrapped, in a colour
    // that stands out from background.
    void Paint(QPainter &painter, QSize area, const QColor &background) const;

private:
    std::array<QString, static_cast<size_t>(Kind::Count)> lines_;
};

} // namespace crv415
