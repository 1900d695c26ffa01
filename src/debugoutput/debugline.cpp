#include "debugoutput/debugline.h"

namespace crv415 {

namespace {

constexpr QChar kDefaultTimeSeparator = u':';
constexpr QChar kQuote = u'\'';

// A message that ends with "\n", as printf habits make it, then ends with a
// blank, which nobody sees; dropping it instead would make one text two ways.
QString OnOneLine(const QString &text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar lineBreak : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::LineSeparator),
                                  QChar(QChar::ParagraphSeparator)}) {
        line.replace(lineBreak, QLatin1Char(' '));
    }
    return line;
}

bool IsHourLetter(QChar c) {
    return c == u'h' || c == u'H';
}

} // namespace

QString FormatDebugLine(int32_t number, const QString &text, bool withTimestamp,
                        const QTime &time, QChar timeSeparator) {
    QString line;
    if (withTimestamp) {
        line = QLatin1Char('[') +
               time.toString(QStringLiteral("hh:mm:ss.zzz")).replace(u':', timeSeparator) +
               QStringLiteral("] ");
    }
    return line + QString::number(number) + QStringLiteral(": ") + OnOneLine(text);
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
