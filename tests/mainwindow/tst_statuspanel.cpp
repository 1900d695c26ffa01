// The status panel must look exactly like a label with the same text, also after any number of
// partial repaints, and its shortcut past text shaping must only be taken where shaping would give
// the same glyphs at the same places.
#include "ui/characterglyphs.h"
#include "ui/statuspanel.h"

#include <QApplication>
#include <QGlyphRun>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <utility>

using crv415::CharacterGlyphs;
using crv415::StatusPanel;

namespace {

// Shared by panels and labels, since pictures of different size never compare equal. The row of 60
// letters W is there to overrun it.
constexpr QSize kPanelSize(200, 20);

// What the panel must look like: a label with the same text, size and palette.
QImage LabelPicture(const QString &text) {
    QLabel label(text);
    label.setAutoFillBackground(true);
    label.setFixedSize(kPanelSize);
    return label.grab().toImage();
}

// One pixel that differs from the top right corner is enough. The answer would hold even if that
// corner were painted, because the bare background would then differ from it; only a picture of a
// single colour gives false.
bool HasInk(const QImage &image) {
    const QRgb background = image.pixel(image.width() - 1, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                return true;
            }
        }
    }
    return false;
}

// The whole text shaped as the painter shapes it, as one run, or nothing if it takes several.
std::optional<QGlyphRun> ShapedWhole(const QString &text) {
    // Uses the application font, the same one the tests hand to CharacterGlyphs, so that indexes
    // and positions can be compared. The layout has no glyph runs until a line has been created
    // between beginLayout() and endLayout().
    QTextLayout layout(text, QApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) {
        return std::nullopt;
    }
    return runs.front();
}

// The first and last column one glyph paints when drawn alone at its place, or an empty range.
std::pair<int, int> InkedColumns(const QRawFont &font, const CharacterGlyphs::PlacedGlyph &glyph) {
    // Room to the left of the text origin, so that ink at negative columns is still on the image.
    // It is subtracted again below: a painted pixel in image column 47 is reported as column 7, in
    // the same coordinates as the glyph's start and ink columns.
    constexpr int kLeft = 40;
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({glyph.index});
    // The glyph keeps its own start instead of being drawn at 0, so a fractional position affects
    // its pixels here as it does within the text.
    run.setPositions({QPointF(glyph.start, 0)});
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(kLeft, 25), run);
    painter.end();
    // Start values for the minimum and maximum search. A glyph without ink, such as a space,
    // leaves them as they are, and the resulting empty range lies within whatever ink columns the
    // caller compares it with.
    int first = std::numeric_limits<int>::max();
    int last = std::numeric_limits<int>::lowest();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Anything not pure white counts, so faint antialiased edge pixels widen the range
            // too.
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                first = std::min(first, x - kLeft);
                last = std::max(last, x - kLeft);
            }
        }
    }
    return {first, last};
}

} // namespace

class TestStatusPanel : public QObject {
    Q_OBJECT

private slots:
    void looksLikeALabel_data();
    void looksLikeALabel();
    void partialRepaintsLeaveNoTrace();
    void placementMatchesShapingTheWholeText_data();
    void placementMatchesShapingTheWholeText();
    void refusesTextsThatShapingWouldChange_data();
    void refusesTextsThatShapingWouldChange();
    void kernsAndJoinsPairsAsShapingDoes();
    void followsAChangeOfFont();
    void sizeHintFollowsTheText();
};

// The first four rows are texts of the kind the status bar shows; the others need kerning,
// ligatures, tabs, line breaks, right-to-left order, combining marks, surrogate pairs or clipping.
// A label without a buddy shows an ampersand as typed, and the panel has to do the same.
void TestStatusPanel::looksLikeALabel_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("cursor") << QStringLiteral(" Cursor: 123, -45");
    QTest::newRow("cursor at start") << QStringLiteral(" Cursor:  0, 0");
    QTest::newRow("method") << QStringLiteral(" Method: BSpline");
    QTest::newRow("points") << QStringLiteral(" Points: 65");
    QTest::newRow("kerned pairs") << QStringLiteral("AVATAR To Ty");
    QTest::newRow("ligatures") << QStringLiteral("office fifty flow");
    QTest::newRow("tab") << QStringLiteral("a\tb");
    QTest::newRow("two lines") << QStringLiteral("one\ntwo");
    QTest::newRow("greek") << QStringLiteral(u"\u03a9\u03bc\u03ad\u03b3\u03b1 12");
    QTest::newRow("hebrew") << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd 12");
    QTest::newRow("combining") << QStringLiteral(u"e\u0301te\u0301");
    QTest::newRow("outside the basic plane") << QStringLiteral(u"x \U0001F600 y");
    QTest::newRow("too long") << QString(60, QLatin1Char('W'));
    QTest::newRow("ampersand") << QStringLiteral("A & B &x");
    QTest::newRow("empty") << QString();
}

void TestStatusPanel::looksLikeALabel() {
    QFETCH(QString, text);
    const QImage expected = LabelPicture(text);
    // Guards the comparisons below: if the label came out blank for a real text, a blank panel
    // would match it. For the empty text the picture has to be blank.
    QCOMPARE(HasInk(expected), !text.isEmpty());

    StatusPanel seldom(text, nullptr);
    seldom.setFixedSize(kPanelSize);
    QCOMPARE(seldom.grab().toImage(), expected);

    // Unlike the first panel, this one is marked as changing often and gets its text through
    // setText() after starting with another, so both ways of setting up a panel are held against
    // the same picture.
    StatusPanel often(QStringLiteral("-"), nullptr);
    often.SetChangesOften();
    often.setFixedSize(kPanelSize);
    often.setText(text);
    QCOMPARE(often.grab().toImage(), expected);

    // The same panel is drawn again after only its enabled state changed, so a text colour kept
    // from the previous drawing would show up as a difference.
    often.setEnabled(false);
    QLabel disabled(text);
    disabled.setAutoFillBackground(true);
    disabled.setFixedSize(kPanelSize);
    disabled.setEnabled(false);
    QCOMPARE(often.grab().toImage(), disabled.grab().toImage());
}

// A new text repaints only what changed; what stays on screen must still be exactly the label's
// picture of the new text, through a drag's worth of texts of every length.
void TestStatusPanel::partialRepaintsLeaveNoTrace() {
    // A real window is needed here: grab() renders the whole panel afresh and would hide
    // leftovers, whereas reading the screen shows what the partial repaints have added up to.
    QWidget window;
    window.setFixedSize(kPanelSize);
    auto *panel = new StatusPanel(QStringLiteral(" Cursor:  0, 0"), &window);
    panel->SetChangesOften();
    panel->setGeometry(QRect(QPoint(0, 0), kPanelSize));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The order matters, because each text is painted over the one before. Steps change one digit,
    // shrink, grow, go to the lowest 32-bit integer and back, and pass through a tabbed text that
    // CharacterGlyphs refuses and through an empty one, so switching between the two ways of
    // drawing is covered in both directions.
    const QStringList texts{
        QStringLiteral(" Cursor: 100, 200"),
        QStringLiteral(" Cursor: 101, 200"),
        QStringLiteral(" Cursor: 11, 200"),
        QStringLiteral(" Cursor: 1111, -2000"),
        QStringLiteral(" Cursor: 1, 2"),
        QStringLiteral(" Cursor: -2147483648, 7"),
        QStringLiteral(" Cursor: WAVE"),
        QStringLiteral(" Cursor: 4, 4"),
        QStringLiteral("a\tb"),
        QStringLiteral(" Cursor: 4, 5"),
        QString(),
        QStringLiteral(" Cursor: 640, 480"),
    };
    for (const QString &text : texts) {
        panel->setText(text);
        QCOMPARE(panel->text(), text);
        // Lets the pending paint event run; without it the screen would still show the previous
        // text.
        QCoreApplication::processEvents();
        const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
        // The screen grab and the label's picture may come in different pixel formats, so both are
        // converted to one without alpha before comparing.
        QVERIFY2(onScreen.convertToFormat(QImage::Format_RGB32) ==
                     LabelPicture(text).convertToFormat(QImage::Format_RGB32),
                 qPrintable(text));
    }
}

void TestStatusPanel::placementMatchesShapingTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("cursor") << QStringLiteral(" Cursor: 1234567890, -98765");
    QTest::newRow("method") << QStringLiteral(" Method: Midpoint");
    QTest::newRow("version") << QStringLiteral(" DLL Version");
    QTest::newRow("punctuation") << QStringLiteral("(1.5; 2/3) [x] #7 %");
    QTest::newRow("reaching glyphs") << QStringLiteral("jW/f_Qy|@");
}

// Compares glyph by glyph with the layout's result. This requires a text that is shaped as a
// single run and that CharacterGlyphs accepts, hence the two checks on the optionals before they
// are read.
void TestStatusPanel::placementMatchesShapingTheWholeText() {
    QFETCH(QString, text);
    CharacterGlyphs glyphs(QApplication::font());
    const std::optional<CharacterGlyphs::Placement> placement = glyphs.Place(text);
    QVERIFY(placement.has_value());
    const std::optional<QGlyphRun> whole = ShapedWhole(text);
    QVERIFY(whole.has_value());
    // One glyph per UTF-16 unit. Only then can the loop use the same i for the text, the placed
    // glyphs and the shaped run.
    QCOMPARE(placement->glyphs.size(), text.size());
    const QList<quint32> indexes = whole->glyphIndexes();
    const QList<QPointF> positions = whole->positions();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const CharacterGlyphs::PlacedGlyph &glyph = placement->glyphs[i];
        QCOMPARE(glyph.index, indexes[i]);
        QCOMPARE(glyph.start, positions[i].x());
        // A partial repaint trusts the ink columns: every pixel the glyph paints lies in them.
        const auto [left, right] = InkedColumns(glyphs.RawFont(), glyph);
        // Both limits are inclusive, and claiming too much is allowed: ink in columns 3 to 9
        // passes for a claimed 2 to 9 but fails for 3 to 8, where a partial repaint would miss
        // column 9. A space passes with its empty range.
        QVERIFY2(left >= glyph.inkLeft && right <= glyph.inkRight, qPrintable(text.mid(i, 1)));
    }
    QCOMPARE(placement->width, QFontMetricsF(QApplication::font()).horizontalAdvance(text));
}

// In each row a character cannot simply be drawn as one glyph after the one before: the emoji is
// two UTF-16 units, the accent sits on its base letter, and the Devanagari vowel sign is drawn
// before the consonant it follows in the text.
void TestStatusPanel::refusesTextsThatShapingWouldChange_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("tab") << QStringLiteral("a\tb");
    QTest::newRow("line break") << QStringLiteral("a\nb");
    QTest::newRow("hebrew") << QStringLiteral(u"\u05e9\u05dc");
    QTest::newRow("combining accent") << QStringLiteral(u"e\u0301");
    QTest::newRow("outside the basic plane") << QStringLiteral(u"\U0001F600");
    QTest::newRow("devanagari") << QStringLiteral(u"\u0915\u093f");
}

void TestStatusPanel::refusesTextsThatShapingWouldChange() {
    QFETCH(QString, text);
    CharacterGlyphs glyphs(QApplication::font());
    // A plain letter has to be accepted first; otherwise a font for which everything is refused
    // would let each row pass.
    QVERIFY(glyphs.Place(QStringLiteral("x")).has_value());
    QVERIFY(!glyphs.Place(text).has_value());
}

// Which pairs a font kerns or joins depends on the font, so each pair is shaped whole and apart: a
// joined pair must be refused, a kerned one placed where shaping puts it. The test needs the font
// to kern at least one of the pairs.
void TestStatusPanel::kernsAndJoinsPairsAsShapingDoes() {
    CharacterGlyphs glyphs(QApplication::font());
    int kerned = 0;
    for (const char *pair : {"AV", "VA", "To", "Ty", "Yo", "LT", "r:", "fi", "fl", "ff", "P."}) {
        const QString text = QString::fromLatin1(pair);
        const std::optional<QGlyphRun> whole = ShapedWhole(text);
        const std::optional<QGlyphRun> first = ShapedWhole(text.left(1));
        const std::optional<QGlyphRun> second = ShapedWhole(text.right(1));
        QVERIFY(whole && first && second);
        const std::optional<CharacterGlyphs::Placement> placement = glyphs.Place(text);
        // A joined pair shows in the glyph indexes: if "fi" becomes one ligature glyph, its list
        // differs from the glyph of "f" followed by the glyph of "i". Placing the letters singly
        // would then draw the wrong shapes, so Place() has to give nothing.
        if (whole->glyphIndexes() != first->glyphIndexes() + second->glyphIndexes()) {
            QVERIFY2(!placement, pair);
            continue;
        }
        QVERIFY2(placement, pair);
        // Where the second letter would start without kerning. With an advance of 9 and a shaped
        // start of 8 the pair counts as kerned.
        const qreal apart = QFontMetricsF(QApplication::font()).horizontalAdvance(text.left(1));
        QCOMPARE(placement->glyphs[1].start, whole->positions().at(1).x());
        kerned += whole->positions().at(1).x() != apart ? 1 : 0;
    }
    // Reached only after all pairs have passed, so the skip does not hide a wrong placement; it
    // says that no kerning was there to be tested.
    if (kerned == 0) {
        QSKIP("the font kerns none of the pairs tried");
    }
}

// Glyphs placed for one font must not be drawn in another.
void TestStatusPanel::followsAChangeOfFont() {
    StatusPanel panel(QStringLiteral("-"), nullptr);
    panel.SetChangesOften();
    panel.setFixedSize(kPanelSize);
    // Drawn up in the old font first, so that glyphs placed for it exist when the font changes.
    // The next text differs in its last digit only, which makes reuse of the old glyphs most
    // tempting.
    panel.setText(QStringLiteral(" Cursor: 12, 34"));
    QFont larger = panel.font();
    larger.setPixelSize(17);
    panel.setFont(larger);
    panel.setText(QStringLiteral(" Cursor: 12, 35"));
    QLabel label(QStringLiteral(" Cursor: 12, 35"));
    label.setAutoFillBackground(true);
    label.setFixedSize(kPanelSize);
    label.setFont(larger);
    QCOMPARE(panel.grab().toImage(), label.grab().toImage());
    // The size hint has to follow the new font as well, with no margin added to the width of the
    // text.
    QCOMPARE(panel.sizeHint().width(), label.fontMetrics().horizontalAdvance(panel.text()));
}

// The width is checked twice: it has to grow with the text, and it has to equal the advance of the
// new text exactly.
void TestStatusPanel::sizeHintFollowsTheText() {
    StatusPanel panel(QStringLiteral("short"), nullptr);
    const int before = panel.sizeHint().width();
    panel.setText(QStringLiteral("a rather longer text"));
    QVERIFY(panel.sizeHint().width() > before);
    QCOMPARE(panel.sizeHint().width(),
             panel.fontMetrics().horizontalAdvance(QStringLiteral("a rather longer text")));
}

QTEST_MAIN(TestStatusPanel)
#include "tst_statuspanel.moc"
