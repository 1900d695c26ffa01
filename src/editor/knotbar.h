#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class QKeyEvent;

namespace crv415 {

struct FrmCRV415Layout;

// The knot bar above the status bar and the knot sequence it sets: the edit's
// key filter, Set Knots, and the sequence served to the module, lengthened on
// demand.
class KnotBar : public QObject {
    Q_OBJECT

public:
    KnotBar(FrmCRV415Layout &controls, QObject *parent);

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
    FrmCRV415Layout &controls_;
    QString appliedText_;
};

} // namespace crv415
