/*
 * Words the exception being handled by taking its type from the C++ ABI and rethrowing it to learn
 * whether it carries a what() text.
 */
#include "usercode/currentexception.h"

#include "usercode/codeplace.h"

#include <cxxabi.h>

#include <cstring>
#include <exception>
#include <typeinfo>

namespace crv415 {

QString DescribeCurrentException() {
    constexpr qsizetype kLongestText = 300;
    const std::type_info *type = abi::__cxa_current_exception_type();
    if (!type) {
        return QStringLiteral("exception of unknown type");
    }
    const QString name = DemangledName(type->name());
    try {
        throw;
    } catch (const std::exception &exception) {
        const char *what = exception.what();
        // A null what() gives an empty text, and at most 300 bytes are read, terminated or not.
        const QString text =
            QString::fromUtf8(what, what ? qsizetype(strnlen(what, kLongestText)) : 0);
        return QStringLiteral("exception %1: %2").arg(name, text);
    } catch (...) {
        return QStringLiteral("exception of type ") + name;
    }
}

} // namespace crv415
