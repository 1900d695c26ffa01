/*
 * Puts a Windows exception code into words, with a general phrase for codes it does not list, and
 * appends the number in hexadecimal.
 */
#include "core/crashname.h"

#include <windows.h>

namespace crv415 {

QString DescribeCrashCode(int code) {
    QString what;
    switch (static_cast<DWORD>(code)) {
    case EXCEPTION_ACCESS_VIOLATION:
        what = QStringLiteral("access violation");
        break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        what = QStringLiteral("integer division by zero");
        break;
    case EXCEPTION_STACK_OVERFLOW:
        what = QStringLiteral("stack overflow");
        break;
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        what = QStringLiteral("illegal instruction");
        break;
    case 0xc0000409:
        what = QStringLiteral("a check of the C runtime failed");
        break;
    case 0xf291:
        what = QStringLiteral("ended from outside");
        break;
    default:
        what = QStringLiteral("an exception");
        break;
    }
    // The code arrives as a signed int, so it is made unsigned before printing: -1073741819 reads
    // as c0000005.
    return QStringLiteral("%1 (exception 0x%2)").arg(what, QString::number(quint32(code), 16));
}

} // namespace crv415
