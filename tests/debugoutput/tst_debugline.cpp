// One line of the Debug Output window and the locale's time separator.

#include "debugoutput/debugline.h"

#include <QTest>

using namespace crv415;

// Checks the text of one line, the separator taken from a locale and the clock by calling the
// functions directly, with no window. The first two tests run once for each row that the _data
// slot of the same name adds.
class TestDebugLine : public QObject {
    Q_OBJECT

private slots:
    void formatLine_data();
    void formatLine();
    void timeSeparator_data();
    void timeSeparator();
    void localTimeNow();
};

void TestDebugLine::formatLine_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("withTimestamp");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("line");

    const QTime afternoon(14, 5, 9, 42);
    QTest::newRow("twelfth message stamped at 14:05:09.042")
        << 12 << "hello" << true << afternoon << QChar(u':') << "[14:05:09.042] 12: hello";
    QTest::newRow("the same time with a full stop as separator")
        << 12 << "hello" << true << afternoon << QChar(u'.') << "[14.05.09.042] 12: hello";
    QTest::newRow("the same separator a millisecond later")
        << 12 << "hello" << true << afternoon.addMSecs(1) << QChar(u'.')
        << "[14.05.09.043] 12: hello";
    QTest::newRow("twelfth message without stamp")
        << 12 << "hello" << false << afternoon << QChar(u':') << "12: hello";
    QTest::newRow("midnight pads every field with zeros")
        << 1 << "x" << true << QTime(0, 0, 0, 0) << QChar(u':') << "[00:00:00.000] 1: x";
    QTest::newRow("last millisecond of the day uses the 24-hour clock")
        << 7 << "x" << true << QTime(23, 59, 59, 999) << QChar(u':') << "[23:59:59.999] 7: x";
    QTest::newRow("full stop as separator keeps the full stop before milliseconds")
        << 7 << "x" << true << QTime(9, 8, 7, 6) << QChar(u'.') << "[09.08.07.006] 7: x";
    QTest::newRow("empty text ends with colon and blank")
        << 3 << "" << false << afternoon << QChar(u':') << "3: ";
    QTest::newRow("empty text with stamp ends with colon and blank")
        << 3 << "" << true << afternoon << QChar(u':') << "[14:05:09.042] 3: ";
    QTest::newRow("large number without group separators")
        << 1234567 << "x" << false << afternoon << QChar(u':') << "1234567: x";
    QTest::newRow("the ends of the number's range")
        << -2147483647 - 1 << "x" << false << afternoon << QChar(u':') << "-2147483648: x";
    QTest::newRow("zero") << 0 << "x" << false << afternoon << QChar(u':') << "0: x";
    QTest::newRow("markup stays literal")
        << 1 << "<b>x</b> &amp;" << false << afternoon << QChar(u':') << "1: <b>x</b> &amp;";
    QTest::newRow("line breaks of every kind become blanks, one line results")
        << 4 << "a\r\nb\nc\rd\u2028e\u2029f\n"
        << false << afternoon << QChar(u':') << "4: a b c d e f ";
    QTest::newRow("text with its own colons and percent signs kept as is")
        << 2 << "a: %1 %s" << false << afternoon << QChar(u':') << "2: a: %1 %s";
}

void TestDebugLine::formatLine() {
    QFETCH(int, number);
    QFETCH(QString, text);
    QFETCH(bool, withTimestamp);
    QFETCH(QTime, time);
    QFETCH(QChar, separator);
    QFETCH(QString, line);

    QCOMPARE(FormatDebugLine(number, text, withTimestamp, time, separator), line);
}

// The expected separators rest on the locale data that comes with Qt, so a change of that data can
// change a row's result without any change in the function.
void TestDebugLine::timeSeparator_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("separator");

    QTest::newRow("C locale uses a colon") << "C" << QChar(u':');
    QTest::newRow("US English uses a colon") << "en_US" << QChar(u':');
    QTest::newRow("German uses a colon") << "de_DE" << QChar(u':');
    QTest::newRow("Finnish uses a full stop") << "fi_FI" << QChar(u'.');
    QTest::newRow("Danish uses a full stop") << "da_DK" << QChar(u'.');
    QTest::newRow("quoted word with a full stop before the hour is skipped")
        << "nds_DE" << QChar(u'.');
    QTest::newRow("am/pm before the hour is skipped") << "as_IN" << QChar(u'.');
    // Here a word and not a single separator character stands between hour and minute, so there is
    // nothing to take from the format.
    QTest::newRow("quoted word between hour and minute falls back to a colon")
        << "fr_CA" << QChar(u':');
}

void TestDebugLine::timeSeparator() {
    QFETCH(QString, locale);
    QFETCH(QChar, separator);

    // The locale is handed over as an argument, so the program's default locale plays no part and
    // needs no restoring.
    QCOMPARE(LocaleTimeSeparator(QLocale(locale)), separator);
}

// The cheap clock reads the local time the toolkit's clock reads, to the millisecond.
void TestDebugLine::localTimeNow() {
    // Three rounds 400 ms apart read the clock at different places within a second, so an error
    // that shows only in part of a second has more chances to appear.
    for (int i = 0; i < 3; ++i) {
        const QTime before = QTime::currentTime();
        // Read between two readings of the toolkit's clock, so it has to lie between them; it may
        // equal either, since all three can fall in the same millisecond.
        const QTime now = LocalTimeNow();
        const QTime after = QTime::currentTime();
        // Unless midnight passed between the readings.
        if (before <= after) {
            QVERIFY2(before <= now && now <= after,
                     qPrintable(before.toString(u"HH:mm:ss.zzz") + u' ' +
                                now.toString(u"HH:mm:ss.zzz")));
        }
        QTest::qWait(400);
    }
}

// The guiless main makes only a core application, so this test needs no display.
QTEST_GUILESS_MAIN(TestDebugLine)
#include "tst_debugline.moc"
