#include "debugoutput/debugline.h"

#include <QDateTime>

#include <algorithm>
#include <iterator>

namespace crv415 {

namespace {

constexpr QChar kDefaultTimeSeparator = u':';
constexpr QChar kQuote = u'\'';

// As QString::number, without a string of its own.
void AppendNumber(QString &line, int32_t number) {
    QChar text[12];
    QChar *start = std::end(text);
    auto magnitude = static_cast<uint32_t>(number < 0 ? -static_cast<int64_t>(number) : number);
    do {
        *--start = QChar(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    if (number < 0) {
        *--start = QLatin1Char('-');
    }
    line.append(start, std::end(text) - start);
}

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A message that ends with "\n", as printf habits make it, then ends with a blank, which
// nobody sees; dropping it instead would make one text two ways. CR LF is one break.
void AppendOnOneLine(QString &line, const QString &text) {
    if (std::none_of(text.begin(), text.end(), IsLineBreak)) {
        line.append(text);
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i])) {
            line.append(text[i]);
            continue;
        }
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        line.append(QLatin1Char(' '));
    }
}

// A chatty module prints many lines within one millisecond: they share one formatted stamp.
void AppendStamp(QString &line, const QTime &time, QChar timeSeparator) {
    thread_local QTime stampedTime;
    thread_local QChar stampedSeparator = kDefaultTimeSeparator;
    thread_local QString stamp;
    if (time != stampedTime || timeSeparator != stampedSeparator) {
        stamp = time.toString(QStringLiteral("hh:mm:ss.zzz")).replace(u':', timeSeparator);
        stampedTime = time;
        stampedSeparator = timeSeparator;
    }
    line.append(stamp);
}

bool IsHourLetter(QChar c) {
    return c == u'h' || c == u'H';
}

} // namespace

// Built by appending into one reserved string: a chatty module formats a line per call.
QString FormatDebugLine(int32_t number, const QString &text, bool withTimestamp, const QTime &time,
                        QChar timeSeparator) {
    constexpr qsizetype kStampAndNumber = 32;
    QString line;
    line.reserve(kStampAndNumber + text.size());
    if (withTimestamp) {
        line.append(QLatin1Char('['));
        AppendStamp(line, time, timeSeparator);
        line.append(QLatin1String("] "));
    }
    AppendNumber(line, number);
    line.append(QLatin1String(": "));
    AppendOnOneLine(line, text);
    return line;
}

QTime LocalTimeNow() {
    constexpr qint64 kSecond = 1000;
    constexpr qint64 kDay = 24 * 60 * 60 * kSecond;
    static qint64 offsetSecond = -1;
    static qint64 offset = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / kSecond != offsetSecond) {
        offsetSecond = now / kSecond;
        offset = static_cast<qint64>(
                     QDateTime::fromMSecsSinceEpoch(now, Qt::LocalTime).offsetFromUtc()) *
                 kSecond;
    }
    const qint64 local = ((now + offset) % kDay + kDay) % kDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(local));
}

QChar LocaleTimeSeparator(const QLocale &locale) {
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    // Quoted text is literal, so an 'h' inside quotes is no hour field.
    bool quoted = false;
    qsizetype i = 0;
    for (; i < format.size(); ++i) {
        if (format[i] == kQuote) {
            quoted = !quoted;
        } else if (!quoted && IsHourLetter(format[i])) {
            break;
        }
    }
    while (i < format.size() && IsHourLetter(format[i])) {
        ++i;
    }
    const qsizetype start = i;
    while (i < format.size() && format[i] != u'm') {
        // A quoted word between hours and minutes is no separator.
        if (format[i] == kQuote) {
            return kDefaultTimeSeparator;
        }
        ++i;
    }
    if (i == format.size()) {
        return kDefaultTimeSeparator;
    }
    const QString between = format.mid(start, i - start).trimmed();
    if (between.size() != 1 || between[0].isLetterOrNumber()) {
        return kDefaultTimeSeparator;
    }
    return between[0];
}

} // namespace crv415
