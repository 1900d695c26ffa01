// The distance between two drawings, against worked examples and against the definition
// computed by brute force.
#include "compare/drawingdistance.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

using crv415::DrawnPixels;
using crv415::MeasureDrawingDistance;

namespace {

using Pixels = QList<QPoint>;

// Turns a list of points into the DrawnPixels the measurement takes, on an area 40 wide and 30
// high unless a size is given. The farthest point used below, (39, 29), is the last pixel of that
// default area.
DrawnPixels Drawing(const Pixels &pixels, QSize size = QSize(40, 30)) {
    DrawnPixels drawn(size);
    for (const QPoint &p : pixels) {
        drawn.Set(p.x(), p.y());
    }
    return drawn;
}

// The definition, pixel pair by pixel pair: the largest distance from a pixel of from to the
// nearest of to.
double OneWay(const DrawnPixels &from, const DrawnPixels &to) {
    double largest = 0;
    for (int y = 0; y < from.Size().height(); ++y) {
        for (int x = 0; x < from.Size().width(); ++x) {
            if (!from.At(x, y)) {
                continue;
            }
            double nearest = std::numeric_limits<double>::infinity();
            for (int v = 0; v < to.Size().height(); ++v) {
                for (int u = 0; u < to.Size().width(); ++u) {
                    if (to.At(u, v)) {
                        nearest = std::min(nearest, std::hypot(double(x - u), double(y - v)));
                    }
                }
            }
            largest = std::max(largest, nearest);
        }
    }
    return largest;
}

} // namespace

class TestDrawingDistance : public QObject {
    Q_OBJECT

private slots:
    void workedExamples_data();
    void workedExamples();
    void agreesWithTheDefinition();
    void picturesForgetColourAndBackground();
    void leftOutAreasKeepInsideThePicture();
    void onlyTheAreasLookedAt();
    void indicesBeyondThePictureAreIgnored();
};

void TestDrawingDistance::workedExamples_data() {
    QTest::addColumn<Pixels>("a");
    QTest::addColumn<Pixels>("b");
    QTest::addColumn<double>("distance");
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    QTest::newRow("neither draws: 0") << Pixels{} << Pixels{} << 0.0;
    QTest::newRow("the same pixels: 0") << Pixels{{3, 4}, {5, 6}} << Pixels{{5, 6}, {3, 4}} << 0.0;
    QTest::newRow("only one draws: infinite") << Pixels{{3, 4}} << Pixels{} << kInfinite;
    QTest::newRow("the other way round too") << Pixels{} << Pixels{{3, 4}} << kInfinite;
    QTest::newRow("one pixel each, 3-4-5") << Pixels{{0, 0}} << Pixels{{3, 4}} << 5.0;
    QTest::newRow("a line shifted by 2 rows") << Pixels{{5, 10}, {6, 10}, {7, 10}, {8, 10}}
                                              << Pixels{{5, 12}, {6, 12}, {7, 12}, {8, 12}} << 2.0;
    QTest::newRow("a part of the other: measured from the longer one")
        << Pixels{{0, 0}} << Pixels{{0, 0}, {10, 0}} << 10.0;
    QTest::newRow("half a curve against the whole one")
        << Pixels{{0, 0}, {1, 1}, {2, 2}} << Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}
        << std::hypot(3.0, 3.0);
    QTest::newRow("far corners of the area")
        << Pixels{{0, 0}} << Pixels{{39, 29}} << std::hypot(39.0, 29.0);
}

void TestDrawingDistance::workedExamples() {
    QFETCH(Pixels, a);
    QFETCH(Pixels, b);
    QFETCH(double, distance);
    const crv415::DrawingDistance measured = MeasureDrawingDistance(Drawing(a), Drawing(b));
    if (std::isinf(distance)) {
        QVERIFY(std::isinf(measured.pixels));
    } else {
        QCOMPARE(measured.pixels, distance);
    }
    // Swapping the two drawings must not change the distance, the infinite ones included.
    QCOMPARE(MeasureDrawingDistance(Drawing(b), Drawing(a)).pixels, measured.pixels);
    // At distance 0 no pixel stands apart, and at infinity there is no nearest pixel to measure
    // to, so the named pixel is looked up only for distances between.
    if (measured.pixels > 0 && !std::isinf(measured.pixels)) {
        // The pixel named is one of the drawn ones, at that distance from the other drawing.
        const QPoint where(measured.x, measured.y);
        QVERIFY(a.contains(where) || b.contains(where));
    }
}

void TestDrawingDistance::agreesWithTheDefinition() {
    QRandomGenerator random(415);
    // Small grids with few pixels, then grids many search cells wide with more.
    for (int round = 0; round < 100; ++round) {
        const int side = round < 60 ? 25 : 150;
        const QSize size(1 + random.bounded(side), 1 + random.bounded(side));
        DrawnPixels a(size);
        DrawnPixels b(size);
        for (DrawnPixels *drawn : {&a, &b}) {
            const int count = random.bounded(round < 60 ? 8 : 80);
            for (int i = 0; i < count; ++i) {
                drawn->Set(random.bounded(size.width()), random.bounded(size.height()));
            }
        }
        const double aToB = OneWay(a, b);
        const double bToA = OneWay(b, a);
        const crv415::DrawingDistance distance = MeasureDrawingDistance(a, b, 2.0);
        const double measured = distance.pixels;
        const QString row = QStringLiteral("round %1: %2 against %3, directed %4 and %5")
                                .arg(round)
                                .arg(measured)
                                .arg(std::max(aToB, bToA))
                                .arg(distance.firstToSecond)
                                .arg(distance.secondToFirst);
        if (a.Empty() != b.Empty()) {
            QVERIFY(std::isinf(measured));
            continue;
        }
        QVERIFY2(std::abs(measured - std::max(aToB, bToA)) < 1e-9, qPrintable(row));
        QVERIFY2(std::abs(distance.firstToSecond - aToB) < 1e-9, qPrintable(row));
        if (bToA > aToB) {
            QVERIFY2(std::abs(distance.secondToFirst - bToA) < 1e-9, qPrintable(row));
        } else {
            QVERIFY2(distance.secondToFirst <= aToB + 1e-9, qPrintable(row));
            QVERIFY2((distance.secondToFirst > 2.0) == (bToA > 2.0), qPrintable(row));
        }
        if (measured > 0) {
            // The place: a pixel of the drawing named, and its nearest in the other, as far apart
            // as the drawings are.
            const DrawnPixels &on = distance.onFirst ? a : b;
            const DrawnPixels &other = distance.onFirst ? b : a;
            QVERIFY2(on.At(distance.x, distance.y), qPrintable(row));
            QVERIFY2(other.At(distance.nearestX, distance.nearestY), qPrintable(row));
            QVERIFY2(std::abs(std::hypot(distance.x - distance.nearestX,
                                         distance.y - distance.nearestY) -
                              measured) < 1e-9,
                     qPrintable(row));
        }
    }
}

void TestDrawingDistance::picturesForgetColourAndBackground() {
    // 150 wide: rows compared in two blocks of 64 pixels and the 22 after them.
    QImage picture(150, 10, QImage::Format_RGB32);
    const QRgb background = QColor(240, 240, 240).rgb();
    picture.fill(background);
    // One pixel for each part of a row: x 2 in the first block, 70 in the second, 140 in the
    // remainder, and 149 as the last pixel of the picture.
    picture.setPixelColor(2, 3, Qt::red);
    picture.setPixelColor(70, 8, Qt::blue);
    picture.setPixelColor(140, 8, Qt::blue);
    picture.setPixelColor(149, 9, Qt::black);
    // An index is y * width + x, in ascending order: 452, 1270, 1340 and 1499 here.
    const std::vector<uint32_t> indices = DrawnPixels::IndicesFromPicture(picture, background);
    QCOMPARE(indices,
             (std::vector<uint32_t>{3 * 150 + 2, 8 * 150 + 70, 8 * 150 + 140, 9 * 150 + 149}));
    const DrawnPixels drawn = DrawnPixels::FromIndices(picture.size(), indices);
    QCOMPARE(drawn.Indices(), indices);

    QImage recoloured = picture;
    recoloured.setPixelColor(2, 3, Qt::green);
    const std::vector<uint32_t> recolouredIndices =
        DrawnPixels::IndicesFromPicture(recoloured, background);
    QCOMPARE(recolouredIndices, indices);
}

void TestDrawingDistance::leftOutAreasKeepInsideThePicture() {
    QImage picture(40, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 1), QPoint(5, 5), QPoint(39, 9)}) {
        picture.setPixelColor(at, Qt::black);
    }
    // The first rectangle lies far outside, near the smallest int, and takes nothing. The second
    // covers x and y from -1 to 0 and takes (0, 0) but not (1, 1). The third runs past the right
    // and bottom edges and takes (39, 9). Indices 41 and 205 remain.
    const std::vector<QRect> leftOut{QRect(-2147483000, -2147483000, 6, 6), QRect(-1, -1, 2, 2),
                                     QRect(38, 8, 100, 100)};
    QCOMPARE(DrawnPixels::IndicesFromPicture(picture, QColor(Qt::white).rgb(), leftOut),
             (std::vector<uint32_t>{1 * 40 + 1, 5 * 40 + 5}));
}

void TestDrawingDistance::onlyTheAreasLookedAt() {
    // 150 wide and 70 high: areas over more than one band of rows and block of columns.
    QImage picture(150, 70, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QList<QPoint> drawn{{0, 0}, {10, 5}, {70, 5}, {100, 40}, {149, 69}, {20, 66}};
    for (const QPoint &at : drawn) {
        picture.setPixelColor(at, Qt::black);
    }
    // Overlapping areas, one reaching outside; one pixel in them left out.
    const std::vector<QRect> lookedAt{QRect(5, 0, 70, 10), QRect(60, 0, 20, 50),
                                      QRect(140, 60, 100, 100), QRect(0, 60, 30, 10)};
    const std::vector<QRect> leftOut{QRect(69, 4, 3, 3)};
    QCOMPARE(DrawnPixels::IndicesFromPicture(picture, QColor(Qt::white).rgb(), leftOut, lookedAt),
             (std::vector<uint32_t>{5 * 150 + 10, 66 * 150 + 20, 69 * 150 + 149}));
    QCOMPARE(DrawnPixels::IndicesFromPicture(picture, QColor(Qt::white).rgb(), {}, lookedAt).size(),
             std::size_t{4});
}

// Indices come from a worker's records too: one past the picture must not reach the search.
void TestDrawingDistance::indicesBeyondThePictureAreIgnored() {
    const QSize size(4, 4);
    QCOMPARE(MeasureDrawingDistance(size, {0, 5, 16, 4000000000u}, {5, 0}).pixels, 0.0);
    QVERIFY(std::isinf(MeasureDrawingDistance(size, {16}, {5}).pixels));
    QCOMPARE(MeasureDrawingDistance(size, {16}, {17}).pixels, 0.0);
}

QTEST_MAIN(TestDrawingDistance)
#include "tst_drawingdistance.moc"
