// What one service call may cost, measured through the main window with the limits module:
//
//   crv415_limits_bench [REPETITIONS]
//
// 1. DrawPolyline with a count of 10^9 over a two-point array under the default 3 s limit:
//    the time from the repaint's start to the box, and how much the peak resident memory grew
//    (the peak is reset before, through /proc/self/clear_refs).
// 2. DrawPolyline of 10 000 000 valid points (limits/limitspoints.h) in a repaint, without a
//    time limit, beside QPainter drawing the same polyline straight into an image of the
//    drawing area's size: the medians of REPETITIONS runs (default 5) and their ratio.
// 3. A repaint of 65 control points at radius 10^6, beside one such disc drawn by QPainter.
#include "collectedmessages.h"
#include "editor/algorithmmenu.h"
#include "editor/framework.h"
#include "moduleprogram.h"
#include "usercode/modulefile.h"
#include "usercode/moduleguard.h"
#include "usercode/modulehost.h"

extern "C" {
#include "limits/limitspoints.h"
}

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPolygon>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// VmHWM of /proc/self/status in KiB.
long PeakKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').front().toLong();
        }
    }
    return -1;
}

void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

constexpr int kHugeRadius = 1000000;
constexpr int kControlPoints = 65;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    crv415::bench::RunModulesInTheProgram();
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    crv415::bench::CollectedMessages boxes;
    crv415::SetPrompts(&boxes);
    // UserInit computes the valid polyline, which takes longer than any limit on a slow machine.
    crv415::SetModuleTimeout(0);
    TfrmCRV415 window(nullptr, crv415::ModuleLocation{QStringLiteral(CRV415_LIMITS_MODULE)});
    window.FormCreate();
    window.resize(800, 600);
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (!window.windowHandle()->isExposed() && clock.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The module has DrawNLI alone; the boxes for the other routines say so.
    if (!window.windowHandle()->isExposed() ||
        boxes.messages.filter(QStringLiteral("Can't find")) != boxes.messages) {
        std::fprintf(stderr, "the window did not come up: %s\n",
                     qPrintable(boxes.messages.join("; ")));
        return 1;
    }
    QWidget &surface = *window.centralWidget();

    crv415::SetModuleTimeout(3);
    qputenv("CRV415_LIMITS_PLAN", "huge");
    ResetPeak();
    const long peakBefore = PeakKiB();
    clock.start();
    surface.repaint();
    const double hugeSeconds = clock.nsecsElapsed() / 1e9;
    const long peakAfter = PeakKiB();
    std::printf("DrawPolyline, count 10^9 over 2 points, limit 3 s: box after %.2f s, peak "
                "memory +%.1f MiB\n  box: %s\n",
                hugeSeconds, (peakAfter - peakBefore) / 1024.0,
                qPrintable(window.Host().Suspension()));

    crv415::SetModuleTimeout(0);
    qputenv("CRV415_LIMITS_PLAN", "valid");
    window.AlgorithmMenuClick(window.Algorithms().Items().at(0));
    std::vector<double> host;
    for (int i = 0; i < repetitions; ++i) {
        clock.start();
        surface.repaint();
        host.push_back(clock.nsecsElapsed() / 1e9);
    }
    QPolygon points(LIMITS_VALID_POINTS);
    for (int32_t i = 0; i < LIMITS_VALID_POINTS; ++i) {
        const TPoint point = LimitsPoint(i);
        points[i] = QPoint(point.X, point.Y);
    }
    QImage image(surface.size(), QImage::Format_RGB32);
    std::vector<double> direct;
    for (int i = 0; i < repetitions; ++i) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 1));
        clock.start();
        painter.drawPolyline(points);
        painter.end();
        direct.push_back(clock.nsecsElapsed() / 1e9);
    }
    std::printf("DrawPolyline, %d valid points: repaint %.3f s, QPainter alone %.3f s, "
                "ratio %.2f (medians of %d)\n",
                LIMITS_VALID_POINTS, Median(host), Median(direct), Median(host) / Median(direct),
                repetitions);
    if (!window.Host().Suspension().isEmpty()) {
        std::printf("  the valid polyline stopped: %s\n", qPrintable(window.Host().Suspension()));
        return 1;
    }

    qputenv("CRV415_LIMITS_PLAN", "none");
    window.Points().pointRadius = kHugeRadius;
    window.Points().points.clear();
    for (int i = 0; i < kControlPoints; ++i) {
        window.Points().points.push_back({250 + 8 * i, 300});
    }
    std::vector<double> discs;
    for (int i = 0; i < repetitions; ++i) {
        clock.start();
        surface.repaint();
        discs.push_back(clock.nsecsElapsed() / 1e9);
    }
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::black);
    clock.start();
    painter.drawEllipse(
        QRectF(250 - kHugeRadius, 300 - kHugeRadius, 2.0 * kHugeRadius - 1, 2.0 * kHugeRadius - 1));
    painter.end();
    const double oneDisc = clock.nsecsElapsed() / 1e9;
    std::printf("%d control points at radius %d: repaint %.3f s (median of %d); one such disc "
                "drawn by QPainter alone %.3f s\n",
                kControlPoints, kHugeRadius, Median(discs), repetitions, oneDisc);
    return 0;
}
