#pragma once

#include "directcurves.h"

#include <QColor>
#include <QWidget>

#include <vector>

namespace crv415::bench {

// The baseline of a repaint: a top-level widget of the drawing area's size that paints the
// same picture as the main window, background included, with no host and no services.
class DirectCanvas : public QWidget {
public:
    DirectCanvas();

    void SetPicture(Routine routine, std::vector<TPoint> points, const CurveParameters &parameters,
                    const QColor &background);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Routine routine_ = Routine::BSpline;
    std::vector<TPoint> points_;
    CurveParameters parameters_;
    CurveColours colours_;
    QColor background_;
};

} // namespace crv415::bench
