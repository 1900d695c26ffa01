#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QTime>

#include <cstdint>

namespace crv415 {

// One line of the Debug Output window: "[hh:mm:ss.zzz] 12: hello" with the time stamp,
// "12: hello" without. Hours run 00 to 23 whatever the locale's clock; every colon of the
// stamp is timeSeparator. The text is taken as it is, never interpreted, except that a
// message is one line: each line break in it (CR LF, LF, CR, U+2028, U+2029) becomes a blank.
QString FormatDebugLine(int32_t number, const QString &text, bool withTimestamp, const QTime &time,
                        QChar timeSeparator);

// The local time now, to the millisecond. Cheaper than QTime::currentTime, which asks the C
// library for the time zone on every call: the zone's offset is looked up at most once per
// second, so that a change of summer time shows within a second.
QTime LocalTimeNow();

// The character the locale puts between hours and minutes in its short time format
// ('.' for Finnish, ':' for English). ':' when the format has no single separator there,
// for example when a word stands between them.
QChar LocaleTimeSeparator(const QLocale &locale);

} // namespace crv415
