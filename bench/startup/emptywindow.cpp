// The baseline of start-up: an empty Qt Widgets main window of the program's size, ended by
// its first paint exactly as the fixture module ends crv415.
#include "firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

namespace {

class FirstPaint : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override { crv415::bench::StampFirstPaintAndExit(); }
};

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new FirstPaint);
    window.resize(800, 600);
    window.show();
    return QApplication::exec();
}
