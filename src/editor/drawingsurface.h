#pragma once

#include <QWidget>

class TfrmCRV415;

namespace crv415 {

// The main window's client area behind the panels: it receives the mouse
// events of the drawing area and paints the picture, both through the window.
class DrawingSurface : public QWidget {
    Q_OBJECT

public:
    explicit DrawingSurface(TfrmCRV415 *window);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TfrmCRV415 *window_;
};

} // namespace crv415
