// The host's drawing for the module, cut to the drawing area: where the toolkit can draw a
// shape in little time the picture is the toolkit's own, pixel for pixel; shapes far larger
// than the area, or far outside it, show the pixels they cover.
#include "editor/clippeddrawing.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgGenerator>
#include <QTest>

#include <climits>
#include <random>

namespace {

// The area starts at the origin and has the size of the test image, so a pixel has the same
// coordinates in both. Its last column is 639 and its last row 479.
const QRect kArea(0, 0, 640, 480);
const QColor kInk(200, 30, 40);

// A white start matters: ink is the one other colour the tests paint, so a pixel that is not ink
// was left alone.
QImage Blank() {
    QImage image(kArea.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Both pictures of a comparison come through here, so they share the pen, the white ground and the
// lack of antialiasing, and a difference can come from the drawing calls alone. The painter is
// ended before the image is returned, so that none is still active on it.
template <typename Paint>
QImage Painted(Paint paint) {
    QImage image = Blank();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kInk, 1));
    paint(painter);
    painter.end();
    return image;
}

// An exact match is enough because antialiasing is off: no pixel gets a blend of ink and white.
bool Inked(const QImage &image, int x, int y) {
    return image.pixelColor(x, y) == kInk;
}

int CountInk(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += Inked(image, x, y) ? 1 : 0;
        }
    }
    return count;
}

// The seed is fixed per data row, so a failing row can be run again with the same points. Both
// bounds are inclusive: a spread of 60 gives x from -60 to 700 and y from -60 to 540.
QPolygon RandomPolyline(int count, int spread, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> x(-spread, kArea.width() + spread);
    std::uniform_int_distribution<int> y(-spread, kArea.height() + spread);
    QPolygon points(count);
    for (QPoint &point : points) {
        point = QPoint(x(random), y(random));
    }
    return points;
}

// Across the area and back between x = -2e9 and 2e9, one row further down each time.
QPolygon FarZigzag(int count) {
    QPolygon points(count);
    for (int i = 0; i < count; ++i) {
        points[i] = QPoint(i % 2 ? 2000000000 : -2000000000, i * kArea.height() / count);
    }
    return points;
}

} // namespace

class TestClippedDrawing : public QObject {
    Q_OBJECT

private slots:
    void polylineIsTheToolkitsOwn_data();
    void polylineIsTheToolkitsOwn();
    void farLinesShowWhereTheyCross();
    void vectorPictureHoldsWhatShows();
    void ellipseIsTheToolkitsOwn_data();
    void ellipseIsTheToolkitsOwn();
    void hugeDiscShowsItsVisiblePart_data();
    void hugeDiscShowsItsVisiblePart();
    void rowsMatchTheToolkitsDiscButForItsEdge();
};

void TestClippedDrawing::polylineIsTheToolkitsOwn_data() {
    QTest::addColumn<QPolygon>("points");
    QTest::newRow("inside the area") << RandomPolyline(300, 0, 1);
    QTest::newRow("a little beyond every edge") << RandomPolyline(300, 60, 2);
    QTest::newRow("far beyond every edge") << RandomPolyline(300, 3000, 3);
    QTest::newRow("65,536-point zigzag between -2e9 and 2e9") << FarZigzag(65536);
    QTest::newRow("two points") << QPolygon({QPoint(10, 10), QPoint(600, 400)});
    QTest::newRow("one point draws nothing") << QPolygon({QPoint(10, 10)});
}

void TestClippedDrawing::polylineIsTheToolkitsOwn() {
    QFETCH(QPolygon, points);
    const QImage direct = Painted([&](QPainter &painter) { painter.drawPolyline(points); });
    const QImage clipped = Painted([&](QPainter &painter) {
        crv415::DrawPolylineInArea(painter, kArea, points.constData(), int(points.size()));
    });
    QCOMPARE(clipped, direct);
}

// Lines between the 32-bit extremes: a row, a column and the diagonal across the area.
void TestClippedDrawing::farLinesShowWhereTheyCross() {
    const QPoint points[] = {{INT_MIN, 150}, {INT_MAX, 150},     {INT_MAX, INT_MAX}, {450, INT_MAX},
                             {450, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    const QImage image = Painted([&](QPainter &painter) {
        crv415::DrawPolylineInArea(painter, kArea, points, int(std::size(points)));
    });
    for (int x = 0; x < kArea.width(); ++x) {
        QVERIFY(Inked(image, x, 150));
        QVERIFY(!Inked(image, x, 149) || x == 450 || std::abs(x - 149) <= 1);
    }
    for (int y = 0; y < kArea.height(); ++y) {
        QVERIFY(Inked(image, 450, y));
        QVERIFY2(Inked(image, y, y) || Inked(image, y - 1, y) || Inked(image, y + 1, y),
                 qPrintable(QStringLiteral("row %1").arg(y)));
    }
    QVERIFY(CountInk(image) <= kArea.width() + 2 * kArea.height() + 4);
}

// On the raster engine the toolkit would draw the same pixels by itself; a vector picture keeps
// coordinates with six digits, so that an end at 2e9 would move the visible part of a line by
// thousands of pixels. The picture holds the visible part alone.
void TestClippedDrawing::vectorPictureHoldsWhatShows() {
    const QPoint points[] = {
        {INT_MIN, 150}, {INT_MAX, 150}, {INT_MAX, INT_MAX}, {450, INT_MAX}, {450, INT_MIN}};
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(kArea.size());
    svg.setViewBox(kArea);
    {
        QPainter painter(&svg);
        painter.setPen(QPen(kInk, 1));
        crv415::DrawPolylineInArea(painter, kArea, points, int(std::size(points)));
    }
    const QRegularExpression polyline(QStringLiteral("<polyline[^>]* points=\"([^\"]*)\""));
    QStringList coordinates;
    const QString text = QString::fromUtf8(buffer.data());
    for (const QRegularExpressionMatch &match : polyline.globalMatch(text)) {
        coordinates +=
            match.captured(1).split(QRegularExpression(QStringLiteral("[ ,]")), Qt::SkipEmptyParts);
    }
    // Two lines cross the area, the row at 150 and the column at 450.
    QCOMPARE(coordinates.size(), 8);
    for (const QString &coordinate : std::as_const(coordinates)) {
        bool number = false;
        QVERIFY2(std::abs(coordinate.toDouble(&number)) <= 1000 && number, qPrintable(coordinate));
    }
}

void TestClippedDrawing::ellipseIsTheToolkitsOwn_data() {
    QTest::addColumn<QRect>("box");
    QTest::newRow("radius 3") << QRect(QPoint(297, 97), QPoint(303, 103));
    QTest::newRow("radius 100") << QRect(QPoint(200, 100), QPoint(400, 300));
    // The corners lie 4000 apart in both directions, which puts the centre at (300, 200). The
    // outline is wholly outside the area, so the picture is solid ink.
    QTest::newRow("radius 2000 around a point in the area")
        << QRect(QPoint(-1700, -1800), QPoint(2300, 2200));
    QTest::newRow("half out of the left edge") << QRect(QPoint(-5, 50), QPoint(5, 60));
    QTest::newRow("wholly out of sight") << QRect(QPoint(-50, -50), QPoint(-10, -10));
}

void TestClippedDrawing::ellipseIsTheToolkitsOwn() {
    QFETCH(QRect, box);
    const QImage direct = Painted([&](QPainter &painter) {
        painter.setBrush(kInk);
        painter.drawEllipse(
            QRectF(box.topLeft(), QPointF(box.right(), box.bottom())).adjusted(0, 0, -1, -1));
    });
    const QImage clipped = Painted([&](QPainter &painter) {
        crv415::DrawEllipseInArea(painter, kArea, box.left(), box.top(), box.right(), box.bottom(),
                                  kInk);
    });
    QCOMPARE(clipped, direct);
}

// An edgeX of -1 means that the disc covers the whole area. Otherwise it is the column where the
// right edge of the disc stands, and 0 means that nothing is in sight.
void TestClippedDrawing::hugeDiscShowsItsVisiblePart_data() {
    QTest::addColumn<qint64>("centerX");
    QTest::addColumn<qint64>("centerY");
    QTest::addColumn<qint64>("radius");
    QTest::addColumn<int>("edgeX");
    QTest::newRow("radius 10^6 around a point in the area") << 300LL << 200LL << 1000000LL << -1;
    QTest::newRow("radius 2^31 - 1 around a point in the area")
        << 300LL << 200LL << qint64(INT_MAX) << -1;
    QTest::newRow("radius 10^6, its edge down column 400")
        << 400LL - 1000000 << 240LL << 1000000LL << 400;
    // The left side of this disc is 100 - 2 * (2^31 - 1) = -4294967194, which is below the 32-bit
    // range. The columns and the arguments are therefore 64 bits wide.
    QTest::newRow("radius 2^31 - 1 from the far corner, its edge down column 100")
        << 100LL - INT_MAX << 240LL << qint64(INT_MAX) << 100;
    QTest::newRow("radius 10^6 wholly out of sight") << -2000000LL << 200LL << 1000000LL << 0;
}

// A disc over the whole area fills it; a disc whose edge runs down a column fills what lies
// left of it.
void TestClippedDrawing::hugeDiscShowsItsVisiblePart() {
    QFETCH(qint64, centerX);
    QFETCH(qint64, centerY);
    QFETCH(qint64, radius);
    QFETCH(int, edgeX);
    const QImage image = Painted([&](QPainter &painter) {
        crv415::DrawEllipseInArea(painter, kArea, centerX - radius, centerY - radius,
                                  centerX + radius, centerY + radius, kInk);
    });
    if (edgeX < 0) {
        QCOMPARE(CountInk(image), kArea.width() * kArea.height());
        return;
    }
    // The edge bends by less than a pixel over the area's height.
    for (int y = 0; y < kArea.height(); ++y) {
        // Columns edgeX - 1 and edgeX are left open for rounding. With the edge at 400, column 398
        // must have ink and column 401 none. At 240 rows from the centre, a radius of 10^6 bends
        // by 240 * 240 / 2000000, about 0.03 pixel.
        QVERIFY(edgeX < 2 || Inked(image, edgeX - 2, y));
        QVERIFY(!Inked(image, edgeX + 1, y));
    }
    // The count catches ink or gaps away from the two columns tested above. For an edge at 400 it
    // must lie between 399 * 480 = 191520 and 400 * 480 = 192000; for an edge at 0 it must be 0.
    QVERIFY(CountInk(image) <= edgeX * kArea.height());
    QVERIFY(CountInk(image) >= std::max(0, edgeX - 1) * kArea.height());
}

// Just past the size the toolkit draws, the disc drawn row by row is the toolkit's disc but
// for pixels on its edge.
void TestClippedDrawing::rowsMatchTheToolkitsDiscButForItsEdge() {
    const QRect box(QPoint(320 - 2100, 240 - 2100), QPoint(320 + 2100, 240 + 2100));
    // Moving the centre to x = -1580 brings the right side of the disc into view: it stands at 520
    // on row 240 and curves back to about 506 on row 0. Centred in the area, the disc would cover
    // it all and no edge would be compared.
    const QPoint center(320 - 1900, 240);
    const QRect shifted = box.translated(center - QPoint(320, 240));
    const QImage direct = Painted([&](QPainter &painter) {
        painter.setBrush(kInk);
        painter.drawEllipse(QRectF(shifted.topLeft(), QPointF(shifted.right(), shifted.bottom()))
                                .adjusted(0, 0, -1, -1));
    });
    const QImage rows = Painted([&](QPainter &painter) {
        crv415::DrawEllipseInArea(painter, kArea, shifted.left(), shifted.top(), shifted.right(),
                                  shifted.bottom(), kInk);
    });
    int differing = 0;
    for (int y = 0; y < kArea.height(); ++y) {
        for (int x = 0; x < kArea.width(); ++x) {
            if (Inked(direct, x, y) != Inked(rows, x, y)) {
                ++differing;
                // The half pixel measures from the middle of the pixel. A difference is accepted
                // just within 1.5 pixels of the circle, so a hole or a stray run inside the disc
                // fails at once.
                const double distance = std::hypot(x + 0.5 - center.x(), y + 0.5 - center.y());
                QVERIFY2(std::abs(distance - 2100) < 1.5,
                         qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
        }
    }
    // Two blank pictures would agree perfectly, so the disc must also be there. The limit on
    // differences then allows less than one pixel per row on average.
    QVERIFY(CountInk(rows) > 100 * kArea.height());
    QVERIFY(differing < kArea.height());
}

QTEST_MAIN(TestClippedDrawing)
#include "tst_clippeddrawing.moc"
