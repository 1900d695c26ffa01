#include "editor/clippeddrawing.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <optional>

namespace crv415 {

namespace {

// Lines that stay within the area widened by this margin are drawn as given; a line that
// leaves it is cut where it leaves, so its cut ends (and their caps) lie out of sight.
constexpr int kLineMargin = 64;

// An ellipse box up to this size is drawn by the toolkit; a larger one row by row over the
// area. The toolkit's time grows with the box, and beyond a few thousand pixels its
// outline no longer lands where the ellipse is.
constexpr int64_t kLargestToolkitEllipse = 4096;

struct Bounds {
    double left, top, right, bottom;
};

bool Within(const QPoint &point, const QRect &bounds) {
    return bounds.contains(point);
}

// The part of the line from a to b inside bounds (Liang and Barsky's clipping), or nothing.
// An end that lies inside comes back exactly as given.
std::optional<QLineF> ClipLine(QPointF a, QPointF b, const Bounds &bounds) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double directions[4] = {-dx, dx, -dy, dy};
    const double distances[4] = {a.x() - bounds.left, bounds.right - a.x(), a.y() - bounds.top,
                                 bounds.bottom - a.y()};
    double enter = 0;
    double leave = 1;
    for (int i = 0; i < 4; ++i) {
        if (directions[i] == 0) {
            if (distances[i] < 0) {
                return std::nullopt;
            }
            continue;
        }
        const double t = distances[i] / directions[i];
        if (directions[i] < 0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
        if (enter > leave) {
            return std::nullopt;
        }
    }
    const QPointF start = enter > 0 ? QPointF(a.x() + enter * dx, a.y() + enter * dy) : a;
    const QPointF end = leave < 1 ? QPointF(a.x() + leave * dx, a.y() + leave * dy) : b;
    return QLineF(start, end);
}

// Draws the cut polyline as runs of joined lines; a run ends where the polyline leaves
// the bounds.
class RunDrawer {
public:
    explicit RunDrawer(QPainter &painter) : painter_(painter) { run_.clear(); }
    ~RunDrawer() { Flush(); }
    RunDrawer(const RunDrawer &) = delete;
    RunDrawer &operator=(const RunDrawer &) = delete;

    void Line(const QLineF &line, bool startsInside, bool endsInside) {
        if (!startsInside) {
            Flush();
        }
        if (run_.isEmpty()) {
            run_.append(line.p1());
        }
        run_.append(line.p2());
        if (!endsInside) {
            Flush();
        }
    }

    void Flush() {
        if (run_.size() >= 2) {
            painter_.drawPolyline(run_);
        }
        run_.clear();
    }

private:
    QPainter &painter_;
    // Shared by every call, so that a repaint of long polylines does not allocate; it
    // holds at most one call's points.
    static inline QPolygonF run_;
};

// The rows of the ellipse over the area, each the pixels whose centres lie inside it.
void FillEllipseRows(QPainter &painter, const QRect &area, int64_t left, int64_t top, int64_t right,
                     int64_t bottom, const QColor &color) {
    using Real = long double;
    const Real centerX = (Real(left) + Real(right)) / 2;
    const Real centerY = (Real(top) + Real(bottom)) / 2;
    const Real halfWidth = (Real(right) - Real(left)) / 2;
    const Real halfHeight = (Real(bottom) - Real(top)) / 2;
    const int64_t firstRow = std::max<int64_t>(area.top(), top);
    const int64_t lastRow = std::min<int64_t>(area.bottom(), bottom - 1);
    // Rows of equal span are filled as one rectangle: a disc over the whole area is one.
    QRect pending;
    for (int64_t row = firstRow; row <= lastRow; ++row) {
        const Real t = (Real(row) + 0.5L - centerY) / halfHeight;
        if (t <= -1 || t >= 1) {
            continue;
        }
        const Real half = halfWidth * std::sqrt((1 - t) * (1 + t));
        const auto first =
            std::max<int64_t>(area.left(), static_cast<int64_t>(std::ceil(centerX - half - 0.5L)));
        const auto last = std::min<int64_t>(
            area.right(), static_cast<int64_t>(std::floor(centerX + half - 0.5L)));
        if (first > last) {
            continue;
        }
        const QRect span(static_cast<int>(first), static_cast<int>(row),
                         static_cast<int>(last - first + 1), 1);
        if (!pending.isEmpty() && span.left() == pending.left() &&
            span.right() == pending.right() && span.top() == pending.bottom() + 1) {
            pending.setBottom(span.top());
            continue;
        }
        if (!pending.isEmpty()) {
            painter.fillRect(pending, color);
        }
        pending = span;
    }
    if (!pending.isEmpty()) {
        painter.fillRect(pending, color);
    }
}

} // namespace

void DrawEllipseInArea(QPainter &painter, const QRect &area, int64_t left, int64_t top,
                       int64_t right, int64_t bottom, const QColor &color) {
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    if (left == right || top == bottom) {
        return;
    }
    // The outline stays within the box; one pixel of slack either way.
    if (right < area.left() || left > area.right() + 1 || bottom < area.top() ||
        top > area.bottom() + 1) {
        return;
    }
    if (right - left > kLargestToolkitEllipse || bottom - top > kLargestToolkitEllipse) {
        FillEllipseRows(painter, area, left, top, right, bottom, color);
        return;
    }
    // A one-pixel outline of a rectangle w x h covers w + 1 pixels, so the box is drawn one
    // pixel smaller.
    const QRectF box(QPointF(static_cast<double>(left), static_cast<double>(top)),
                     QPointF(static_cast<double>(right), static_cast<double>(bottom)));
    painter.setPen(QPen(color, 1));
    painter.setBrush(color);
    painter.drawEllipse(box.adjusted(0, 0, -1, -1));
}

void DrawPolylineInArea(QPainter &painter, const QRect &area, const QPoint *points, int count) {
    if (count < 2) {
        return;
    }
    const QRect bounds = area.adjusted(-kLineMargin, -kLineMargin, kLineMargin, kLineMargin);
    if (std::all_of(points, points + count,
                    [&bounds](const QPoint &point) { return Within(point, bounds); })) {
        painter.drawPolyline(points, count);
        return;
    }
    const Bounds edges{double(bounds.left()), double(bounds.top()), double(bounds.right()),
                       double(bounds.bottom())};
    RunDrawer runs(painter);
    for (int i = 0; i + 1 < count; ++i) {
        const std::optional<QLineF> part = ClipLine(points[i], points[i + 1], edges);
        if (!part) {
            runs.Flush();
            continue;
        }
        runs.Line(*part, Within(points[i], bounds), Within(points[i + 1], bounds));
    }
}

} // namespace crv415
