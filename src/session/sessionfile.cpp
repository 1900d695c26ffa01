/*
 * Turns a session into JSON and back, and puts whatever goes wrong into words. Loading runs from
 * the size-limited file read through the JSON parser to ReadSession, whose helpers check one key
 * each and throw a Problem at the first fault; ParseSession catches it, so callers see only a
 * variant. Saving builds the JSON first and measures it before the path is touched. Reader and
 * writer share the key constants. Messages are built in layers: the inner functions give a bare
 * reason, and ReadSessionFile and WriteSessionFile wrap it with the file's name.
 */
#include "session/sessionfile.h"

#include "core/algorithms.h"
#include "core/parameterranges.h"
#include "core/pointlist.h"
#include "session/checkedfilewriter.h"
#include "session/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace crv415 {

namespace {

// These keys are the file format itself: changing the text of one makes existing files fail with a
// missing key, or lose the value without a message where the key is optional.
const QString kFormat = QStringLiteral("format");
const QString kVersion = QStringLiteral("version");
const QString kPoints = QStringLiteral("points");
const QString kKnotText = QStringLiteral("knotText");
const QString kTValues = QStringLiteral("tValues");
const QString kShell = QStringLiteral("displayedShell");
const QString kLevels = QStringLiteral("approximationLevels");
const QString kDegree = QStringLiteral("degree");
const QString kDisplayShells = QStringLiteral("displayShells");
const QString kEndpointContinuity = QStringLiteral("endpointContinuity");
const QString kDisplayPolyline = QStringLiteral("displayPolyline");
const QString kAlgorithm = QStringLiteral("algorithm");
const QString kCompareWithReference = QStringLiteral("compareWithReference");
const QString kSessionFile = QStringLiteral("sessionFile");

// The first problem of a file; parsing stops at it.
struct Problem {
    // Complete when number is empty. Otherwise it still holds one "%1", which ParseSession fills
    // in, because only there are the file's bytes at hand.
    QString text;
    // The number the text shows in place of "%1", by its value: once parsing is over, the text
    // the file writes it in takes its place, as the document keeps only the value.
    std::optional<double> number = std::nullopt;
};

QString TypeName(const QJsonValue &value) {
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a text");
    case QJsonValue::Array:
        return QStringLiteral("a list");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// key is what is looked up and where is what the message calls it: for the x of the third point
// they are "x" and "points[2].x". A key that holds null counts as present, so it is the caller's
// type check that refuses it.
QJsonValue Member(const QJsonObject &object, const QString &key, const QString &where) {
    const auto found = object.constFind(key);
    if (found == object.constEnd()) {
        throw Problem{QStringLiteral("%1 is missing").arg(where)};
    }
    return *found;
}

// Marked as never returning, so that callers can go on to use the value as the right type straight
// after the call.
[[noreturn]] void WrongType(const QString &where, const QString &expected,
                            const QJsonValue &value) {
    throw Problem{QStringLiteral("%1 should be %2, not %3").arg(where, expected, TypeName(value))};
}

// JSON numbers are doubles: a 32-bit integer must be whole and within the 32-bit range.
int32_t ToInt32(const QJsonValue &value, const QString &where) {
    if (!value.isDouble()) {
        WrongType(where, QStringLiteral("a whole number"), value);
    }
    const double number = value.toDouble();
    // The multi-argument arg() below replaces both places in one pass, so this "%1" survives as
    // text: 2.5 for degree gives "degree is not a whole number (%1)", and ParseSession later puts
    // 2.5 there. Chained arg() calls would lose the placeholder.
    const QString shown = QStringLiteral("%1");
    // The test is on the value, not the spelling, so 3, 3.0 and 3e0 are all accepted as 3.
    if (!std::isfinite(number) || std::trunc(number) != number) {
        throw Problem{QStringLiteral("%1 is not a whole number (%2)").arg(where, shown), number};
    }
    // Must come before the cast, as converting a double outside the range of int32_t is undefined.
    // Both limits are exact as doubles, so 2147483647 passes and 2147483648 is refused.
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        throw Problem{QStringLiteral("%1 is beyond the 32-bit range (%2)").arg(where, shown),
                      number};
    }
    return static_cast<int32_t>(number);
}

int32_t ReadInt32(const QJsonObject &object, const QString &key) {
    return ToInt32(Member(object, key, key), key);
}

// Both ends of the range are allowed. The text in why is appended directly after the range, so it
// has to bring its own comma and space.
int32_t ReadInRange(const QJsonObject &object, const QString &key, SliderRange range,
                    const QString &why = QString()) {
    const int32_t value = ReadInt32(object, key);
    if (value < range.minimum || value > range.maximum) {
        throw Problem{QStringLiteral("%1 is %2, outside %3..%4%5")
                          .arg(key)
                          .arg(value)
                          .arg(range.minimum)
                          .arg(range.maximum)
                          .arg(why)};
    }
    return value;
}

// Only true and false are accepted; 0 and 1 are numbers and give a wrong type message.
bool ReadBool(const QJsonObject &object, const QString &key) {
    const QJsonValue value = Member(object, key, key);
    if (!value.isBool()) {
        WrongType(key, QStringLiteral("true or false"), value);
    }
    return value.toBool();
}

// A key newer than the format's first version: a file written before it has none, and gets
// the default.
bool ReadOptionalBool(const QJsonObject &object, const QString &key, bool absent) {
    // The default covers a missing key only. One that is present with a wrong type is still a
    // problem.
    return object.contains(key) ? ReadBool(object, key) : absent;
}

QString ReadString(const QJsonObject &object, const QString &key) {
    const QJsonValue value = Member(object, key, key);
    if (!value.isString()) {
        WrongType(key, QStringLiteral("a text"), value);
    }
    return value.toString();
}

// A missing key and an empty text give the same result, an empty string.
QString ReadOptionalString(const QJsonObject &object, const QString &key) {
    return object.contains(key) ? ReadString(object, key) : QString();
}

// Runs before any other key is read, so that a foreign file or one of a newer format is reported
// as such and not by whichever key it happens to lack.
void CheckFormat(const QJsonObject &object) {
    const auto format = object.constFind(kFormat);
    // toString() gives an empty string for a value that is not a text, so a format of 1 or null is
    // refused here too.
    if (format == object.constEnd() || format->toString() != QLatin1String(kSessionFormatName)) {
        throw Problem{QStringLiteral("it is not a CRV415 session file (\"%1\" is not \"%2\")")
                          .arg(kFormat, QLatin1String(kSessionFormatName))};
    }
    const int32_t version = ReadInt32(object, kVersion);
    if (version > kSessionFormatVersion) {
        throw Problem{QStringLiteral("it was written by a newer version of CRV415 (session "
                                     "format %1; this version reads format %2)")
                          .arg(version)
                          .arg(kSessionFormatVersion)};
    }
    if (version < 1) {
        throw Problem{
            QStringLiteral("%1 is %2, which no session format has").arg(kVersion).arg(version)};
    }
}

std::vector<TPoint> ReadPoints(const QJsonObject &object) {
    const QJsonValue value = Member(object, kPoints, kPoints);
    if (!value.isArray()) {
        WrongType(kPoints, QStringLiteral("a list"), value);
    }
    const QJsonArray list = value.toArray();
    // Checked before the reserve below, so the memory set aside is bounded by kMaxPoints whatever
    // the length of the list.
    if (list.size() > kMaxPoints) {
        throw Problem{QStringLiteral("%1 holds %2 points, more than the %3 a session can have")
                          .arg(kPoints)
                          .arg(list.size())
                          .arg(kMaxPoints)};
    }
    std::vector<TPoint> points;
    points.reserve(static_cast<size_t>(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("%1[%2]").arg(kPoints).arg(i);
        if (!list[i].isObject()) {
            WrongType(where, QStringLiteral("an object with x and y"), list[i]);
        }
        const QJsonObject point = list[i].toObject();
        const QString x = where + QStringLiteral(".x");
        const QString y = where + QStringLiteral(".y");
        points.push_back(TPoint{ToInt32(Member(point, QStringLiteral("x"), x), x),
                                ToInt32(Member(point, QStringLiteral("y"), y), y)});
    }
    return points;
}

// An empty name is valid and returned as it is. Any other must equal a built-in name exactly, case
// included; known gathers the names passed over, so after a full loop it lists them all for the
// message.
QString ReadAlgorithm(const QJsonObject &object) {
    const QString name = ReadString(object, kAlgorithm);
    if (name.isEmpty()) {
        return name;
    }
    QStringList known;
    for (const AlgorithmInfo &algorithm : kBuiltInAlgorithms) {
        if (name == QLatin1String(algorithm.name)) {
            return name;
        }
        known << QString::fromLatin1(algorithm.name);
    }
    // The name comes from the file and may itself contain "%1" or "%3". Passing all three texts to
    // one arg() call keeps such a name from being filled in.
    throw Problem{QStringLiteral("%1 \"%2\" is none of %3")
                      .arg(kAlgorithm, name, known.join(QStringLiteral(", ")))};
}

// Fills the state key by key and throws at the first bad one, so the order here decides which of
// several problems is reported, and a half-filled state is never returned.
SessionState ReadSession(const QJsonObject &object) {
    CheckFormat(object);
    SessionState state;
    state.points = ReadPoints(object);
    state.knotText = ReadString(object, kKnotText);
    state.tValues = ReadInRange(object, kTValues, kTValuesRange);
    // Needs tValues to have been read already, as the highest shell allowed is computed from it.
    // The extra text tells the user why the limit is what it is.
    state.shell = ReadInRange(object, kShell, SliderRange{0, ShellMaximum(state.tValues)},
                              QStringLiteral(", the range with %1 T values").arg(state.tValues));
    state.levels = ReadInRange(object, kLevels, kLevelsRange);
    state.degree = ReadInRange(object, kDegree, kDegreeRange);
    state.displayShells = ReadBool(object, kDisplayShells);
    state.endpointContinuity = ReadBool(object, kEndpointContinuity);
    state.displayPolyline = ReadBool(object, kDisplayPolyline);
    state.algorithm = ReadAlgorithm(object);
    state.compareWithReference =
        ReadOptionalBool(object, kCompareWithReference, SessionState{}.compareWithReference);
    return state;
}

// Whether the text from offset on is one token that the end of the file cut short: a string
// that never closes, or the start of a number or word. Damage further inside the file leaves
// more of the file's structure after it.
bool EndsInsideLastToken(const QByteArray &data, qsizetype offset) {
    const QByteArray rest = data.mid(offset).trimmed();
    if (rest.startsWith('"')) {
        // A backslash skips the character after it, so an escaped quote does not count as the
        // closing one.
        for (qsizetype i = 1; i < rest.size(); ++i) {
            if (rest[i] == '\\') {
                ++i;
            } else if (rest[i] == '"') {
                return false;
            }
        }
        return true;
    }
    // Text such as "tru" has no structural character and counts as cut short, as does an empty
    // rest, where the file stopped between tokens. A zero byte counts as structure, because strchr
    // also finds the terminator of its list.
    return std::none_of(rest.begin(), rest.end(),
                        [](char c) { return std::strchr(",:[]{}\" \t\r\n", c) != nullptr; });
}

bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// A number as the file writes it, for a message: a very long one keeps its ends.
QString ShownNumber(QByteArrayView text) {
    // Up to 40 characters are shown whole. A number of 50 digits becomes its first 20, an
    // ellipsis, its last 10 and "(50 characters)".
    constexpr qsizetype kLongest = 40;
    if (text.size() <= kLongest) {
        return QString::fromLatin1(text);
    }
    return QStringLiteral("%1…%2 (%3 characters)")
        .arg(QString::fromLatin1(text.first(20)), QString::fromLatin1(text.last(10)))
        .arg(text.size());
}

// Whether a JSON number whose value a double cannot hold is too far from zero for one, rather
// than too close: the power of ten of its first significant digit is positive.
bool IsTooLarge(QByteArrayView number) {
    // At most one of the two letters occurs in a well-formed number and the other search gives -1,
    // so the larger result is the position, or -1 when there is no exponent.
    const qsizetype exponentAt = std::max(number.indexOf('e'), number.indexOf('E'));
    const QByteArrayView mantissa = exponentAt < 0 ? number : number.first(exponentAt);
    double power = 0;
    if (exponentAt >= 0) {
        const QByteArrayView exponent = number.sliced(exponentAt + 1);
        bool ok = false;
        power = static_cast<double>(exponent.toLongLong(&ok));
        // The exponent itself does not fit in 64 bits, so its sign alone decides.
        if (!ok) {
            return !exponent.startsWith('-');
        }
    }
    const qsizetype point = mantissa.indexOf('.');
    const QByteArrayView whole = point < 0 ? mantissa : mantissa.first(point);
    const qsizetype firstDigit = whole.startsWith('-') ? 1 : 0;
    qsizetype leading = firstDigit;
    while (leading < whole.size() && whole[leading] == '0') {
        ++leading;
    }
    if (leading < whole.size()) {
        // The digits after the first significant one each add a power of ten: 12e400 gives 400 +
        // 1, too large, while 1e-400 gives -400 + 0, too small.
        return power + static_cast<double>(whole.size() - leading - 1) > 0;
    }
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : mantissa.sliced(point + 1);
    qsizetype zeros = 0;
    while (zeros < fraction.size() && fraction[zeros] == '0') {
        ++zeros;
    }
    // With only zeros before the point, each zero after it lowers the power by one: 0.001e400
    // gives 400 - 3, still too large. The sum is done in doubles, so an exponent near the 64-bit
    // limit cannot overflow it.
    return power - static_cast<double>(zeros + 1) > 0;
}

// The parser refuses a well-formed number whose value a double cannot hold as it refuses
// damage; said in words of the number itself, as the file writes it. Every number of a session
// is a whole number, so one too close to zero (1e-400) is a fraction. Empty when the error is
// anything else.
QString NumberProblem(const QByteArray &data, const QJsonParseError &error) {
    if (error.error != QJsonParseError::IllegalNumber) {
        return QString();
    }
    // The parser's offset may lie inside the number or just past it, so the start is found by
    // walking back and the end by walking forward. The clamp keeps both walks within the data.
    qsizetype start = std::min(qsizetype{error.offset}, data.size());
    while (start > 0 && IsNumberCharacter(data[start - 1])) {
        --start;
    }
    qsizetype end = start;
    while (end < data.size() && IsNumberCharacter(data[end])) {
        ++end;
    }
    static const QRegularExpression jsonNumber(
        QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
    const QByteArrayView number = QByteArrayView(data).sliced(start, end - start);
    // Malformed runs such as "1e", "-" or "01" are damage and not a matter of size, so they are
    // left to the other messages of JsonProblem.
    if (!jsonNumber.match(QLatin1StringView(number)).hasMatch()) {
        return QString();
    }
    return QStringLiteral("the number %1 %2 (at byte %3)")
        .arg(ShownNumber(number), IsTooLarge(number) ? QStringLiteral("is too large")
                                                     : QStringLiteral("is not a whole number"))
        .arg(start);
}

// The text of the first number in data, outside the texts, whose value is value.
QString NumberAsWritten(const QByteArray &data, double value) {
    // Texts are skipped with their escapes, so that digits in the knot text are not mistaken for
    // the number sought.
    bool inText = false;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (inText) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inText = false;
            }
        } else if (c == '"') {
            inText = true;
        } else if (IsNumberCharacter(c)) {
            qsizetype end = i;
            while (end < data.size() && IsNumberCharacter(data[end])) {
                ++end;
            }
            const QByteArrayView number = QByteArrayView(data).sliced(i, end - i);
            bool ok = false;
            // Compared by value, so 3000000000 is found where the file says 3e9 and is shown as
            // 3e9. The e in true or false also starts a run here, but it does not convert and ok
            // rules it out.
            if (number.toDouble(&ok) == value && ok) {
                return ShownNumber(number);
            }
            i = end - 1;
        }
    }
    // Reached when no number matches; 17 significant digits are enough to identify any double.
    return QString::number(value, 'g', 17);
}

// The number test has to come first: a lone number with nothing after it also passes
// EndsInsideLastToken and would be called truncated.
QString JsonProblem(const QByteArray &data, const QJsonParseError &error) {
    if (QString problem = NumberProblem(data, error); !problem.isEmpty()) {
        return problem;
    }
    if (EndsInsideLastToken(data, error.offset)) {
        return QStringLiteral("the file ends before its JSON text does; it looks truncated");
    }
    return QStringLiteral("it is not valid JSON (%1 at byte %2)")
        .arg(error.errorString())
        .arg(error.offset);
}

QString FileLabel(const QString &path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

// The counterpart of ReadSession: a key added to one needs adding to the other, and one that older
// files lack has to be read as optional. sessionFile is written only when it is not empty, and
// ParseSession gives back an empty string when the key is absent.
QByteArray SessionToJson(const SessionState &state, const QString &sessionFile) {
    QJsonArray points;
    for (const TPoint &p : state.points) {
        points.append(QJsonObject{{QStringLiteral("x"), p.X}, {QStringLiteral("y"), p.Y}});
    }
    QJsonObject object{
        {kFormat, QLatin1String(kSessionFormatName)},
        {kVersion, kSessionFormatVersion},
        {kPoints, points},
        {kKnotText, state.knotText},
        {kTValues, state.tValues},
        {kShell, state.shell},
        {kLevels, state.levels},
        {kDegree, state.degree},
        {kDisplayShells, state.displayShells},
        {kEndpointContinuity, state.endpointContinuity},
        {kDisplayPolyline, state.displayPolyline},
        {kAlgorithm, state.algorithm},
        {kCompareWithReference, state.compareWithReference},
    };
    if (!sessionFile.isEmpty()) {
        object.insert(kSessionFile, sessionFile);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::variant<SessionState, QString> ParseSession(const QByteArray &data, QString *sessionFile) {
    // Handled ahead of the parser, so that a file of nothing but white space gets a plain message
    // and not a JSON error.
    if (data.trimmed().isEmpty()) {
        return QStringLiteral("the file is empty");
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        return JsonProblem(data, error);
    }
    if (!document.isObject()) {
        return QStringLiteral("it is not a CRV415 session file (it holds a list, not an object)");
    }
    try {
        SessionState state = ReadSession(document.object());
        // Read before the output is assigned, so a sessionFile of the wrong type fails the whole
        // parse. On any failure *sessionFile keeps its old value, and a caller that does not want
        // it may pass null.
        const QString origin = ReadOptionalString(document.object(), kSessionFile);
        if (sessionFile) {
            *sessionFile = origin;
        }
        return state;
    } catch (const Problem &problem) {
        return problem.number ? problem.text.arg(NumberAsWritten(data, *problem.number))
                              : problem.text;
    }
}

std::variant<SessionState, QString> ReadSessionFile(const QString &path, QString *sessionFile) {
    // The path and the reason go in with one arg() call, so a "%2" in a file name stays as it is.
    const auto failure = [&path](const QString &reason) {
        return QStringLiteral("Cannot open the session file \"%1\": %2.")
            .arg(FileLabel(path), reason);
    };
    std::variant<QByteArray, QString> data = ReadRegularFile(path, kMaxSessionFileSize);
    if (const QString *problem = std::get_if<QString>(&data)) {
        return failure(*problem);
    }
    std::variant<SessionState, QString> result =
        ParseSession(std::get<QByteArray>(data), sessionFile);
    if (const QString *problem = std::get_if<QString>(&result)) {
        return failure(*problem);
    }
    return result;
}

bool IsNewerSessionFormat(const QString &path) {
    const std::variant<QByteArray, QString> data = ReadRegularFile(path, kMaxSessionFileSize);
    if (!std::holds_alternative<QByteArray>(data)) {
        return false;
    }
    // A parse error is not looked at: it leaves an empty object, whose format does not match, so
    // damaged files give false, as unreadable ones do above.
    const QJsonObject object = QJsonDocument::fromJson(std::get<QByteArray>(data)).object();
    return object.value(kFormat).toString() == QLatin1String(kSessionFormatName) &&
           object.value(kVersion).toDouble() > kSessionFormatVersion;
}

QString WriteSessionData(const QString &path, const SessionState &state,
                         const QString &sessionFile) {
    // The limit applies to the encoded bytes, not to characters. Exactly kMaxSessionFileSize bytes
    // may be written, which is also the most ReadSessionFile accepts, so a session that passes
    // here is not refused for its size on opening.
    const QByteArray data = SessionToJson(state, sessionFile);
    if (data.size() > kMaxSessionFileSize) {
        return QStringLiteral("it would be larger than %1 bytes, more than a session file may "
                              "hold (the knot text has %2 characters)")
            .arg(kMaxSessionFileSize)
            .arg(state.knotText.size());
    }
    return WriteFileChecked(path, data);
}

QString WriteSessionFile(const QString &path, const SessionState &state) {
    // An empty reason means success.
    if (const QString reason = WriteSessionData(path, state); !reason.isEmpty()) {
        return QStringLiteral("Cannot save the session file \"%1\": %2.")
            .arg(FileLabel(path), reason);
    }
    return QString();
}

// Only the last part of the path is looked at: "my.dir/curve" gets the suffix although its folder
// has a dot, while "curve.txt" keeps its own. An empty path stays empty and does not become a bare
// suffix.
QString WithSuffix(const QString &path, const QString &suffix) {
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    return path + QLatin1Char('.') + suffix;
}

} // namespace crv415
