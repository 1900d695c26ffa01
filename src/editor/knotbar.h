#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class QKeyEvent;

namespace crv415 {

struct KnotControls;

// The knot bar above the status bar and the knot sequence it sets: the edit's
// key filter, Set Knots, and the sequence served to the module, lengthened on
// demand.
class KnotBar : public QObject {
    Q_OBJECT

public:
    KnotBar(const KnotControls &controls, QObject *parent);

    // The bar shows only for the algorithms that read the knots.
    void SetVisible(bool visible);
    // Where the bar is, in the drawing area's coordinates; null while it is hidden.
    QRect ShownArea() const;
    // The edit's text, as typed.
    QString Text() const;
    // Puts text in the edit and sets it, as a user would with Set Knots.
    void Apply(const QString &text);
    // Locked, the knots cannot be typed or set (endpoint continuity makes them); they are
    // still served.
    void SetLocked(bool locked);

    void btnSetKnotsClick();
    // The edit's key filter: true when the key is discarded.
    bool editKnotKeyPress(const QKeyEvent &key);
    // Lengthens the sequence to fit pointCount points of that degree.
    void EnsureKnots(int32_t pointCount, int32_t degree);

    // The edit's text as Set Knots last applied it: what the knots were made from.
    const QString &AppliedText() const { return appliedText_; }

    std::vector<int32_t> knots;

signals:
    // Set Knots has applied the edit's text.
    void Applied();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const KnotControls &controls_;
    QString appliedText_;
};

} // namespace crv415
