// The knot edit's logic: key filter, splitting, conversion, Set Knots and extension.

#include "core/knotsequence.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <limits>
#include <string>
#include <string_view>

using namespace crv415;

// Checks five functions, mostly through Qt Test data tables: ClassifyKnotKey for single key codes,
// SplitKnotText for cutting text into items, ConvertKnotItem for turning one item into a 32-bit
// integer, ApplyKnotText for the resulting knots and replacement text, and EnsureKnots for filling
// a sequence up to the length it needs. The split and convert rules come back in the apply rows,
// so a change to either can show up in two tables. The macro lets KnotKeyAction be stored in a
// table column and fetched again.
Q_DECLARE_METATYPE(crv415::KnotKeyAction)

namespace {

// The limits are taken from int32_t, the type of the knots, but held as int because the table
// columns are QList<int> and int.
constexpr int kMin = std::numeric_limits<int32_t>::min();
constexpr int kMax = std::numeric_limits<int32_t>::max();

// The size is passed along with the pointer, so bytes after an embedded NUL reach the tested
// function. From the pointer alone, the view would end at the first NUL and the NUL rows would
// prove nothing. The view owns no bytes, so the array must outlive it.
std::string_view View(const QByteArray &bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Turns a result into the type of the table column, since QCOMPARE needs the same type on both
// sides.
QList<int> ToList(const std::vector<int32_t> &values) {
    return {values.begin(), values.end()};
}

QByteArrayList ToList(const std::vector<std::string> &items) {
    QByteArrayList list;
    for (const std::string &item : items) {
        // Pointer and length together keep an item whole even if it holds a NUL, so a splitter
        // that let one through would fail the comparison.
        list.append(QByteArray(item.data(), static_cast<qsizetype>(item.size())));
    }
    return list;
}

} // namespace

class TestKnotSequence : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs slots by name: keyFilter_data fills the table and keyFilter then runs once per
    // row. Renaming one of a pair without the other breaks the link. megabyteOfDigits has no table
    // and runs once.
    void keyFilter_data();
    void keyFilter();
    void split_data();
    void split();
    void convert_data();
    void convert();
    void megabyteOfDigits();
    void apply_data();
    void apply();
    void ensure_data();
    void ensure();
};

// The filter is narrower than the parser. Plus, the letter x and the double quote are discarded as
// keys, yet the split and convert tables accept them in text that arrives whole.
void TestKnotSequence::keyFilter_data() {
    QTest::addColumn<uint>("character");
    QTest::addColumn<KnotKeyAction>("action");

    QTest::newRow("backspace passes") << 8u << KnotKeyAction::Pass;
    QTest::newRow("blank passes") << uint(' ') << KnotKeyAction::Pass;
    QTest::newRow("comma passes") << uint(',') << KnotKeyAction::Pass;
    QTest::newRow("minus passes") << uint('-') << KnotKeyAction::Pass;
    QTest::newRow("digit 0 passes") << uint('0') << KnotKeyAction::Pass;
    QTest::newRow("digit 9 passes") << uint('9') << KnotKeyAction::Pass;
    QTest::newRow("enter applies") << 13u << KnotKeyAction::Apply;
    QTest::newRow("plus is discarded") << uint('+') << KnotKeyAction::Discard;
    QTest::newRow("point is discarded") << uint('.') << KnotKeyAction::Discard;
    QTest::newRow("letter is discarded") << uint('x') << KnotKeyAction::Discard;
    QTest::newRow("double quote is discarded") << uint('"') << KnotKeyAction::Discard;
    QTest::newRow("tab is discarded") << 9u << KnotKeyAction::Discard;
    QTest::newRow("line feed is discarded") << 10u << KnotKeyAction::Discard;
    QTest::newRow("NUL is discarded") << 0u << KnotKeyAction::Discard;
    QTest::newRow("DEL is discarded") << 127u << KnotKeyAction::Discard;
    QTest::newRow("code 128 is discarded") << 128u << KnotKeyAction::Discard;
    QTest::newRow("no-break space 160 is discarded") << 160u << KnotKeyAction::Discard;
    QTest::newRow("code 255 is discarded") << 255u << KnotKeyAction::Discard;
    // 0x100 + '5' is 0x135, whose low byte is 0x35, the digit 5. Code that narrowed the character
    // to a byte before testing it would let this key pass, and would take the next row's 0x10D for
    // enter.
    QTest::newRow("code above a byte whose low byte is a digit is discarded")
        << uint(0x100 + '5') << KnotKeyAction::Discard;
    QTest::newRow("code above a byte whose low byte is enter is discarded")
        << uint(0x100 + 13) << KnotKeyAction::Discard;
}

void TestKnotSequence::keyFilter() {
    QFETCH(uint, character);
    QFETCH(KnotKeyAction, action);
    QCOMPARE(ClassifyKnotKey(static_cast<char32_t>(character)), action);
}

// Blanks here are the space and the control characters below it. A run of blanks separates items
// without creating any, while a comma can leave an empty item beside it.
void TestKnotSequence::split_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("items");

    QTest::newRow("empty text gives no items") << QByteArray() << QByteArrayList{};
    QTest::newRow("all-blank text gives no items") << QByteArray("   ") << QByteArrayList{};
    QTest::newRow("control characters alone give no items")
        << QByteArray("\t\r\n\x01\x1f") << QByteArrayList{};
    QTest::newRow("blanks and commas both separate")
        << QByteArray("1 2,3") << QByteArrayList{"1", "2", "3"};
    QTest::newRow("blanks around commas are skipped")
        << QByteArray("  1 ,  2 ,3  ") << QByteArrayList{"1", "2", "3"};
    // The literal is broken before the 3 because a hex escape takes every hex digit that follows:
    // "\x1f3" would be read as one escape.
    QTest::newRow("control characters separate like blanks") << QByteArray("\t1\n2\x01,\x1f"
                                                                           "3")
                                                             << QByteArrayList{"1", "2", "3"};
    // An empty last item appears when the comma is the very last character. In the next row a
    // single blank after the comma is enough to remove it.
    QTest::newRow("trailing comma gives an empty last item")
        << QByteArray("1,2,") << QByteArrayList{"1", "2", ""};
    QTest::newRow("trailing comma then blank gives no empty item")
        << QByteArray("1,2, ") << QByteArrayList{"1", "2"};
    QTest::newRow("two commas give an empty item between")
        << QByteArray("1,,2") << QByteArrayList{"1", "", "2"};
    QTest::newRow("commas separated by a blank still give an empty item")
        << QByteArray("1, ,2") << QByteArrayList{"1", "", "2"};
    QTest::newRow("leading comma gives an empty first item")
        << QByteArray(",1") << QByteArrayList{"", "1"};
    QTest::newRow("blanks then leading comma give an empty first item")
        << QByteArray("  ,1") << QByteArrayList{"", "1"};
    // One empty item stands before the comma, and the comma being the last character adds the
    // second.
    QTest::newRow("lone comma gives two empty items") << QByteArray(",") << QByteArrayList{"", ""};
    QTest::newRow("quoted item keeps blanks and commas")
        << QByteArray("\" 1, 2 \",3") << QByteArrayList{" 1, 2 ", "3"};
    // Without the C++ escapes the text is "a ""b"" c",1 and the inner pairs each shrink to one
    // quote, while the blanks stay in the item.
    QTest::newRow("doubled quote inside a quoted item stands for one")
        << QByteArray("\"a \"\"b\"\" c\",1") << QByteArrayList{"a \"b\" c", "1"};
    QTest::newRow("empty quoted item") << QByteArray("\"\",1") << QByteArrayList{"", "1"};
    QTest::newRow("text right after the closing quote starts a new item")
        << QByteArray("\"1\"2") << QByteArrayList{"1", "2"};
    QTest::newRow("quote inside a plain item is kept")
        << QByteArray("1\"2\" 3") << QByteArrayList{"1\"2\"", "3"};
    // Inside the open quote the doubled quote still becomes one, and the comma and blank that
    // follow are plain content, so the second item is 2 "3, 4.
    QTest::newRow("unclosed quote runs to the end of the text")
        << QByteArray("1,\"2 \"\"3, 4") << QByteArrayList{"1", "2 \"3, 4"};
    QTest::newRow("lone quote gives one empty item") << QByteArray("\"") << QByteArrayList{""};
    // Where char is signed these bytes are negative, so a plain "not above space" test would take
    // them for blanks. The split literal keeps the 1 out of the \xa0 escape.
    QTest::newRow("bytes above 127 are not blanks") << QByteArray("\xa0"
                                                                  "1 \xff,\x80")
                                                    << QByteArrayList{"\xa0"
                                                                      "1",
                                                                      "\xff", "\x80"};
    // The explicit length 6 counts the bytes on both sides of the NUL. Without it QByteArray would
    // stop at the NUL itself and the splitter would never see one.
    QTest::newRow("NUL ends the text") << QByteArray("1,2\0,3", 6) << QByteArrayList{"1", "2"};
    // The trailing comma rule treats the NUL as the end of the text, so the blank behind it
    // doesn't cancel the empty item as it does in "1,2, ".
    QTest::newRow("comma right before NUL is the last character")
        << QByteArray("1,\0 5", 5) << QByteArrayList{"1", ""};
    QTest::newRow("NUL ends an unclosed quoted item")
        << QByteArray("\"1\0\"", 4) << QByteArrayList{"1"};
}

void TestKnotSequence::split() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, items);
    QCOMPARE(ToList(SplitKnotText(View(text))), items);
}

// An item is optional spaces, at most one sign, an optional hex prefix ($, x, X, 0x or 0X) and at
// least one digit, running to the end or to a NUL. The value 0 in failing rows is a filler that
// convert() doesn't compare.
void TestKnotSequence::convert_data() {
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("plain decimal") << QByteArray("42") << true << 42;
    QTest::newRow("plus sign") << QByteArray("+42") << true << 42;
    QTest::newRow("minus sign") << QByteArray("-42") << true << -42;
    QTest::newRow("minus zero") << QByteArray("-0") << true << 0;
    QTest::newRow("leading zeros") << QByteArray("007") << true << 7;
    QTest::newRow("leading zeros after sign") << QByteArray("-007") << true << -7;
    QTest::newRow("leading blanks") << QByteArray("   5") << true << 5;
    QTest::newRow("leading blanks before sign") << QByteArray("  -5") << true << -5;
    QTest::newRow("largest value") << QByteArray("2147483647") << true << kMax;
    QTest::newRow("one beyond largest") << QByteArray("2147483648") << false << 0;
    // The magnitude 2147483648 is valid with a minus and out of range without one, so the range
    // check has to know the sign.
    QTest::newRow("smallest value") << QByteArray("-2147483648") << true << kMin;
    QTest::newRow("one beyond smallest") << QByteArray("-2147483649") << false << 0;
    QTest::newRow("plus sign on one beyond largest") << QByteArray("+2147483648") << false << 0;
    QTest::newRow("far out of range") << QByteArray("99999999999999999999") << false << 0;
    QTest::newRow("dollar hex") << QByteArray("$1F") << true << 31;
    QTest::newRow("x hex") << QByteArray("x1f") << true << 31;
    QTest::newRow("X hex") << QByteArray("XaB") << true << 171;
    QTest::newRow("0x hex") << QByteArray("0x10") << true << 16;
    QTest::newRow("0X hex") << QByteArray("0XfF") << true << 255;
    // Hex digits give a 32-bit pattern, not a magnitude: FFFFFFFF read as a signed value is -1,
    // whereas the decimal 4294967295 would be out of range.
    QTest::newRow("all ones pattern is -1") << QByteArray("$FFFFFFFF") << true << -1;
    QTest::newRow("sign bit pattern is the smallest value")
        << QByteArray("$80000000") << true << kMin;
    QTest::newRow("largest positive pattern") << QByteArray("0x7fffffff") << true << kMax;
    // Twelve digits are fine because leading zeros don't count towards the limit of eight. The
    // next row has nine digits from the first nonzero one on, so it no longer fits 32 bits.
    QTest::newRow("hex with leading zeros beyond eight digits")
        << QByteArray("$000000000001") << true << 1;
    QTest::newRow("nine significant hex digits") << QByteArray("$100000000") << false << 0;
    QTest::newRow("minus before dollar") << QByteArray("-$1") << true << -1;
    QTest::newRow("minus before 0x") << QByteArray("-0x10") << true << -16;
    QTest::newRow("plus before x") << QByteArray("+x10") << true << 16;
    // The minus applies after the pattern is read: FFFFFFFF is -1, and negating it gives 1.
    QTest::newRow("minus negates the pattern") << QByteArray("-$FFFFFFFF") << true << 1;
    // Negating 80000000 modulo 2^32 gives 80000000 again, hence the smallest value. Done in signed
    // arithmetic, the same negation would overflow, which is undefined.
    QTest::newRow("minus on the sign bit pattern wraps")
        << QByteArray("-$80000000") << true << kMin;
    QTest::newRow("blanks before hex") << QByteArray("  $A") << true << 10;
    QTest::newRow("dollar alone") << QByteArray("$") << false << 0;
    QTest::newRow("x alone") << QByteArray("x") << false << 0;
    QTest::newRow("0x alone") << QByteArray("0x") << false << 0;
    QTest::newRow("sign after hex prefix") << QByteArray("$-1") << false << 0;
    QTest::newRow("non-hex digit after prefix") << QByteArray("$1G") << false << 0;
    QTest::newRow("two prefixes") << QByteArray("$0x1") << false << 0;
    QTest::newRow("hex digits without prefix") << QByteArray("1F") << false << 0;
    // The 0x prefix counts only at the start of the number, after blanks and sign. Here the first
    // 0 is followed by another 0, so the item is decimal and the x makes it fail.
    QTest::newRow("prefix after leading zero digit") << QByteArray("00x1") << false << 0;
    QTest::newRow("empty") << QByteArray() << false << 0;
    QTest::newRow("blanks only") << QByteArray("  ") << false << 0;
    QTest::newRow("minus alone") << QByteArray("-") << false << 0;
    QTest::newRow("plus alone") << QByteArray("+") << false << 0;
    QTest::newRow("two signs") << QByteArray("--1") << false << 0;
    QTest::newRow("mixed signs") << QByteArray("+-1") << false << 0;
    QTest::newRow("sign after digit") << QByteArray("1-") << false << 0;
    QTest::newRow("blank between sign and digits") << QByteArray("- 1") << false << 0;
    QTest::newRow("trailing blank") << QByteArray("1 ") << false << 0;
    // The converter skips spaces only, though the splitter treats a tab as a blank. The difference
    // matters for quoted items, whose inner blanks reach the converter untouched.
    QTest::newRow("tab is not a leading blank") << QByteArray("\t1") << false << 0;
    QTest::newRow("decimal point") << QByteArray("1.5") << false << 0;
    QTest::newRow("byte above 127 after digit") << QByteArray("1\xb2") << false << 0;
    QTest::newRow("NUL ends the item") << QByteArray("12\0x", 4) << true << 12;
}

void TestKnotSequence::convert() {
    QFETCH(QByteArray, item);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto converted = ConvertKnotItem(View(item));
    QCOMPARE(converted.has_value(), ok);
    // QCOMPARE leaves the function on a mismatch, so here ok also means that a value exists.
    // Dereferencing an empty optional would be undefined.
    if (ok) {
        QCOMPARE(*converted, value);
    }
}

void TestKnotSequence::megabyteOfDigits() {
    // 1 << 20 is 1048576 digits, long enough to expose a limit on item length or an accumulator
    // that wraps round.
    const std::size_t megabyte = 1 << 20;
    // A million zeros before the 9 must not count as overflow; the range depends on the value and
    // not on the number of digits. The next two checks ask the same after a minus and after a hex
    // prefix.
    QCOMPARE(ConvertKnotItem(std::string(megabyte, '0') + "9"), std::optional<int32_t>(9));
    QCOMPARE(ConvertKnotItem("-" + std::string(megabyte, '0') + "1"), std::optional<int32_t>(-1));
    QCOMPARE(ConvertKnotItem("$" + std::string(megabyte, '0') + "F"), std::optional<int32_t>(15));
    QVERIFY(!ConvertKnotItem(std::string(megabyte, '9')));
    QVERIFY(!ConvertKnotItem("0x" + std::string(megabyte, 'f')));

    // The huge item fails to convert and is dropped, leaving 3 as the first kept knot. A wrapped
    // value could have been kept and changed the result.
    const KnotApplyResult result = ApplyKnotText(std::string(megabyte, '7') + ",3");
    QCOMPARE(ToList(result.knots), QList<int>{3});
    QVERIFY(result.rewritten);
    QCOMPARE(QByteArray::fromStdString(result.text), QByteArray("3"));
}

// Dropping at least one item is what sets rewritten; the new text is then the kept values in
// decimal, joined by commas. With nothing dropped, newText is empty and the typed form stands,
// whatever its spacing.
void TestKnotSequence::apply_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("knots");
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<QByteArray>("newText");

    // 0, 1, 1 and 3 are kept, 2 is below 3, x doesn't convert, and 5 is not below 3. Equal
    // neighbours are allowed, so the order is non-decreasing.
    QTest::newRow("unconvertible and decreasing items dropped")
        << QByteArray("0, 1, 1, 3, 2, x, 5") << QList<int>{0, 1, 1, 3, 5} << true
        << QByteArray("0,1,1,3,5");
    QTest::newRow("blank-separated with a decreasing value")
        << QByteArray("0 0 0 1 2 2 -1 3") << QList<int>{0, 0, 0, 1, 2, 2, 3} << true
        << QByteArray("0,0,0,1,2,2,3");
    // 4 is above the dropped 3 but below the kept 5, so it goes too. Comparing with the previous
    // item instead would give 5,4.
    QTest::newRow("later values measured against the last kept one")
        << QByteArray("5,3,4") << QList<int>{5} << true << QByteArray("5");
    QTest::newRow("trailing comma gives a failing empty item")
        << QByteArray("1,2,") << QList<int>{1, 2} << true << QByteArray("1,2");
    QTest::newRow("trailing comma then blank stays as typed")
        << QByteArray("1,2, ") << QList<int>{1, 2} << false << QByteArray();
    QTest::newRow("empty item between commas dropped")
        << QByteArray("1,,2") << QList<int>{1, 2} << true << QByteArray("1,2");
    QTest::newRow("comma and blank list stays as typed")
        << QByteArray("1, 2, 3") << QList<int>{1, 2, 3} << false << QByteArray();
    QTest::newRow("negative repeated knots stay as typed")
        << QByteArray("-5 -5 -2") << QList<int>{-5, -5, -2} << false << QByteArray();
    QTest::newRow("leading zeros stay as typed")
        << QByteArray("007,8") << QList<int>{7, 8} << false << QByteArray();
    // The only item fails, so the result is a rewrite to empty text. The empty text row below has
    // the same knots and text but no rewrite, so callers must look at the flag and not at whether
    // the text is empty.
    QTest::newRow("sign alone empties the edit")
        << QByteArray("-") << QList<int>{} << true << QByteArray();
    QTest::newRow("out of range empties the edit")
        << QByteArray("2147483648") << QList<int>{} << true << QByteArray();
    QTest::newRow("empty text leaves the edit alone")
        << QByteArray() << QList<int>{} << false << QByteArray();
    QTest::newRow("irregular spacing stays as typed")
        << QByteArray(" 7   8 ,9") << QList<int>{7, 8, 9} << false << QByteArray();
    QTest::newRow("value after a dropped one may equal the last kept")
        << QByteArray("4,2,4") << QList<int>{4, 4} << true << QByteArray("4,4");
    QTest::newRow("quoted item with leading blanks converts")
        << QByteArray("\" 5\",6") << QList<int>{5, 6} << false << QByteArray();
    // Order is judged on the converted values: -1, 0, 10 rises, although FFFFFFFF read as unsigned
    // would be the largest.
    QTest::newRow("pasted hex converts without rewriting")
        << QByteArray("$FFFFFFFF,0x0,10") << QList<int>{-1, 0, 10} << false << QByteArray();
    QTest::newRow("hex is rewritten in decimal when something drops")
        << QByteArray("$10,x") << QList<int>{16} << true << QByteArray("16");
    QTest::newRow("limits survive the rewrite")
        << QByteArray("-2147483648,2147483647,0") << QList<int>{kMin, kMax} << true
        << QByteArray("-2147483648,2147483647");
    // The open quote makes 2,3 a single item, and the comma inside it stops the conversion.
    QTest::newRow("unclosed quote swallows the rest")
        << QByteArray("1,\"2,3") << QList<int>{1} << true << QByteArray("1");
    QTest::newRow("bytes above 127 make an item fail")
        << QByteArray("1 \xa0"
                      "2 3")
        << QList<int>{1, 3} << true << QByteArray("1,3");
    // Were the text after the NUL read, the 0 would fall below 2, be dropped and turn rewritten to
    // true.
    QTest::newRow("text after NUL is ignored")
        << QByteArray("1 2\0,0", 6) << QList<int>{1, 2} << false << QByteArray();
}

void TestKnotSequence::apply() {
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, knots);
    QFETCH(bool, rewritten);
    QFETCH(QByteArray, newText);

    const KnotApplyResult result = ApplyKnotText(View(text));
    QCOMPARE(ToList(result.knots), knots);
    QCOMPARE(result.rewritten, rewritten);
    QCOMPARE(QByteArray::fromStdString(result.text), newText);

    // The rewritten text must be a valid entry for the same knots, or the edit would keep
    // changing under the user.
    if (rewritten) {
        // Rows that empty the edit hold here too: empty text has no items, so nothing is dropped
        // and no second rewrite is reported.
        const KnotApplyResult again = ApplyKnotText(result.text);
        QCOMPARE(ToList(again.knots), knots);
        QVERIFY(!again.rewritten);
    }
}

// The needed length is points + degree + 1, with negative inputs taken as 0. Missing values are
// added at the end, each one above the last: 4 points of degree 3 need 4 + 3 + 1 = 8 values.
void TestKnotSequence::ensure_data() {
    QTest::addColumn<QList<int>>("knots");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("degree");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("empty counts up from zero")
        << QList<int>{} << 4 << 3 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    // 5 + 3 + 1 = 9 values are needed and four exist, so 1 to 5 are appended. Existing knots are
    // left as they are.
    QTest::newRow("repeated knots continue after the last")
        << QList<int>{0, 0, 0, 0} << 5 << 3 << QList<int>{0, 0, 0, 0, 1, 2, 3, 4, 5};
    QTest::newRow("gap kept, counting from the last")
        << QList<int>{2, 4} << 3 << 3 << QList<int>{2, 4, 5, 6, 7, 8, 9};
    QTest::newRow("longer sequence never shortened")
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 3 << 2
        << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("exact length left alone")
        << QList<int>{5, 5, 5} << 1 << 1 << QList<int>{5, 5, 5};
    QTest::newRow("no points and degree 1 give two values")
        << QList<int>{} << 0 << 1 << QList<int>{0, 1};
    QTest::newRow("negative last value counts up through zero")
        << QList<int>{-2} << 1 << 2 << QList<int>{-2, -1, 0, 1};
    QTest::newRow("largest last value repeats instead of overflowing")
        << QList<int>{kMax} << 1 << 1 << QList<int>{kMax, kMax, kMax};
    // Five values are needed. After kMax - 2 the count reaches kMax in two steps and then repeats
    // it, which keeps the sequence non-decreasing where a further increment would overflow.
    QTest::newRow("counting stops rising at the largest value")
        << QList<int>{kMax - 2} << 2 << 2 << QList<int>{kMax - 2, kMax - 1, kMax, kMax, kMax};
    // -5 becomes 0 before the sum, giving 0 + 2 + 1 = 3. Added as it is, it would give -2 and no
    // values.
    QTest::newRow("negative point count counts as zero")
        << QList<int>{} << -5 << 2 << QList<int>{0, 1, 2};
    QTest::newRow("negative degree counts as zero")
        << QList<int>{7} << 2 << -3 << QList<int>{7, 8, 9};
    // Each argument has to be limited on its own before adding, since kMin + kMin overflows int.
    // The 1 in the formula remains, so one value results.
    QTest::newRow("both negative still need one value")
        << QList<int>{} << kMin << kMin << QList<int>{0};
    QTest::newRow("both negative never shorten")
        << QList<int>{1, 2, 3} << -1 << -1 << QList<int>{1, 2, 3};
}

void TestKnotSequence::ensure() {
    QFETCH(QList<int>, knots);
    QFETCH(int, points);
    QFETCH(int, degree);
    QFETCH(QList<int>, expected);

    // EnsureKnots extends the vector it is given, so the row's knots are copied into one that can
    // change and that same vector is compared afterwards.
    std::vector<int32_t> values(knots.begin(), knots.end());
    EnsureKnots(values, points, degree);
    QCOMPARE(ToList(values), expected);
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc output
// is included afterwards because a Q_OBJECT class defined in a .cpp needs its meta-object code
// compiled in the same unit.
QTEST_GUILESS_MAIN(TestKnotSequence)
#include "tst_knotsequence.moc"
