// A reference for start-up, beside the empty window: the same main window showing one line of
// text, so that it also pays for what any window with text pays on its first paint (the font
// configuration and the first font), and nothing else. Ended once its text is painted.
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace {

class FirstPaint : public QLabel {
public:
    FirstPaint() : QLabel(QStringLiteral("CRV415 GUI Framework")) {}

protected:
    void paintEvent(QPaintEvent *event) override {
        QLabel::paintEvent(event);
        crv415::bench::StampFirstPaintAndExit();
    }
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
