#include "usercode/faulttext.h"

#include <QRegularExpression>

namespace crv415 {

namespace {

// What a process wrote last counts: the line just before it ended.
QRegularExpressionMatch LastMatch(const QRegularExpression &pattern, const QString &text) {
    QRegularExpressionMatch last;
    for (const QRegularExpressionMatch &each : pattern.globalMatch(text)) {
        last = each;
    }
    return last;
}

// Whether a frame of the sanitizer's report is the sanitizer's own (its interceptor of free(),
// say) rather than the module's.
bool SanitizersOwn(const QString &function, const QString &file) {
    return function.startsWith(QLatin1String("__interceptor_")) ||
           function.startsWith(QLatin1String("__asan")) ||
           function.startsWith(QLatin1String("__sanitizer")) ||
           file.contains(QLatin1String("sanitizer"));
}

// What AddressSanitizer says of the error it found, in the module built with it: its
// summary line "SUMMARY: AddressSanitizer: heap-buffer-overflow /src/mycurves.c:6 in DrawBB",
// as "heap-buffer-overflow in DrawBB (mycurves.c:6)"; where the summary names the sanitizer's
// own code (a double free is found in its free()), the first frame of the report's stack that
// is not the sanitizer's names the place. Empty when there is no summary.
QString SanitizerError(const QByteArray &written) {
    const QString text = QString::fromLocal8Bit(written);
    static const QRegularExpression summary(QStringLiteral(
        "(?:^|\\n)SUMMARY: AddressSanitizer: (\\S+)(?: (\\S+?))?(?: in ([^\\n]+))?(?=\\n|$)"));
    const QRegularExpressionMatch match = LastMatch(summary, text);
    if (!match.hasMatch()) {
        return {};
    }
    QString function = match.captured(3);
    QString file = match.captured(2).startsWith(QLatin1Char('(')) ? QString() : match.captured(2);
    if (SanitizersOwn(function, file)) {
        static const QRegularExpression frame(
            QStringLiteral("\\n\\s+#[0-9]+ 0x[0-9a-f]+ in (\\S+) (\\S+:[0-9]+)"));
        for (const QRegularExpressionMatch &each : frame.globalMatch(text)) {
            if (!SanitizersOwn(each.captured(1), each.captured(2))) {
                function = each.captured(1);
                file = each.captured(2);
                break;
            }
        }
    }
    QString words = match.captured(1);
    if (!function.isEmpty()) {
        words += QStringLiteral(" in ") + function;
    }
    if (!file.isEmpty()) {
        words += QStringLiteral(" (%1)").arg(file.section(QLatin1Char('/'), -1));
    }
    return words;
}

} // namespace

QString DescribeModuleFault(const QString &routine, const ModuleFault &fault) {
    if (fault.inThread && fault.betweenCalls) {
        return DescribeThreadCrash(routine, fault.cause, false);
    }
    if (fault.inThread) {
        return DescribeThreadCrash(routine, fault.cause, true);
    }
    if (fault.processEnded) {
        return routine + QLatin1Char(' ') + fault.cause;
    }
    const QString place = fault.place.isEmpty() ? QString() : QStringLiteral(", ") + fault.place;
    if (fault.waited) {
        return QStringLiteral("%1 waited %2 s without returning (a sleep, or a read that gets no "
                              "input?)%3")
            .arg(routine, QString::number(fault.limitSeconds), place);
    }
    if (fault.timedOut) {
        return QStringLiteral("%1 did not return within %2 s%3")
            .arg(routine, QString::number(fault.limitSeconds), place);
    }
    if (fault.exited) {
        return QStringLiteral("%1 called %2").arg(routine, fault.cause);
    }
    return DescribeRoutineStop(routine, fault.cause + place);
}

QString DescribeRoutineStop(const QString &routine, const QString &cause) {
    return QStringLiteral("%1 stopped: %2").arg(routine, cause);
}

QString DescribeThreadCrash(const QString &routine, const QString &cause, bool duringCall) {
    if (!duringCall) {
        return QStringLiteral("a thread of the module crashed between calls: ") + cause;
    }
    return QStringLiteral("a thread of the module crashed while %1 ran: %2").arg(routine, cause);
}

QString DescribeLoaderFault(const ModuleFault &fault, const QString &stage) {
    if (fault.timedOut) {
        const QString text =
            fault.waited
                ? QStringLiteral(
                      "waited %2 s without finishing %1 (a static %3 that never returns?)")
                : QStringLiteral("did not finish %1 within %2 s (a static %3 that never returns?)");
        return text.arg(stage, QString::number(fault.limitSeconds),
                        stage == QLatin1String("loading") ? QStringLiteral("constructor")
                                                          : QStringLiteral("destructor"));
    }
    if (fault.exited) {
        return QStringLiteral("called %1 while %2").arg(fault.cause, stage);
    }
    if (fault.place.isEmpty()) {
        return QStringLiteral("%1 while %2").arg(fault.cause, stage);
    }
    return QStringLiteral("%1 while %2, %3").arg(fault.cause, stage, fault.place);
}

// What the C library's heap checks print before they abort: "free(): invalid next size
// (fast)", "double free or corruption (out)", "munmap_chunk(): invalid pointer"; the last
// one in what the process wrote.
QString HeapMessage(const QByteArray &written) {
    static const QRegularExpression message(
        QStringLiteral("(?:^|\\n)((?:[a-z_]+\\(\\): [^\\n]+)|(?:double free or corruption[^\\n]*)|"
                       "(?:corrupted [^\\n]+))(?=\\n|$)"));
    const QRegularExpressionMatch match = LastMatch(message, QString::fromLocal8Bit(written));
    if (!match.hasMatch()) {
        return {};
    }
    // The kind of heap bin the check looked at means nothing to whoever wrote the module.
    QString text = match.captured(1).trimmed();
    static const QRegularExpression bin(
        QStringLiteral(" \\((?:fast|normal|fasttop|out|!prev|top)\\)$"));
    return text.remove(bin);
}

// The C library's line for an assert() that failed, "mycurves.c:12: DrawBB: Assertion `n > 0'
// failed.", into the words of fault: "assertion `n > 0' failed", "at DrawBB (mycurves.c:12)".
void DescribeAssertion(const QByteArray &written, ModuleFault &fault) {
    static const QRegularExpression assertion(
        QStringLiteral("(?:^|\\n)(?:[^\\n]*: )?([^:\\n]+):([0-9]+): ([^\\n]+): Assertion `(.*)' "
                       "failed\\.(?=\\n|$)"));
    const QRegularExpressionMatch match = LastMatch(assertion, QString::fromLocal8Bit(written));
    if (!match.hasMatch()) {
        return;
    }
    fault.cause = QStringLiteral("assertion `%1' failed").arg(match.captured(4));
    fault.place = QStringLiteral("at %1 (%2:%3)")
                      .arg(match.captured(3), match.captured(1).section(QLatin1Char('/'), -1),
                           match.captured(2));
}

QString DescribeHeapDamage(const QString &message) {
    return QStringLiteral("damaged the memory it allocated (%1) and its process ended")
        .arg(message);
}

QString DescribeProcessEnd(int signal, int code, const QByteArray &written) {
    const QString sanitizer = SanitizerError(written);
    if (!sanitizer.isEmpty()) {
        return QStringLiteral("made a memory error that AddressSanitizer found, %1, and its "
                              "process ended (the whole report is in Debug Output)")
            .arg(sanitizer);
    }
    const QString heap = HeapMessage(written);
    if (!heap.isEmpty()) {
        return DescribeHeapDamage(heap);
    }
    if (signal == 0) {
        return QStringLiteral("ended its process with exit code %1").arg(code);
    }
    return DescribeProcessCrash(signal);
}

QString DescribeUninterruptible(double limitSeconds) {
    return QStringLiteral("did not return within %1 s and could not be interrupted, so its "
                          "process was ended")
        .arg(QString::number(limitSeconds));
}

QString DescribeOverMemory(const QString &amount) {
    return QStringLiteral("used more than %1 of memory").arg(amount);
}

QString DescribeGarbledReply() {
    return QStringLiteral("garbled what its process sent back, so the process was ended");
}

} // namespace crv415
