/*
 * Demangles C++ names through the compiler's ABI library, falling back to the name as given.
 */
#include "usercode/codeplace.h"

#include <cxxabi.h>

#include <cstdlib>

namespace crv415 {

QString DemangledName(const char *name) {
    int status = 0;
    char *readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString text = QString::fromLatin1(status == 0 && readable ? readable : name);
    // The demangler's result comes from malloc; free accepts the null of a failure.
    std::free(readable);
    return text;
}

} // namespace crv415
