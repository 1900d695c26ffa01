/*
 * Prints the text as an argument, not as the format, so a '%' in it stays literal.
 */
#include "core/programoutput.h"

#include <cstdio>

namespace crv415 {

void PrintProgramLine(const QString &text) {
    std::fprintf(stderr, "crv415: %s\n", qPrintable(text));
    std::fflush(stderr);
}

} // namespace crv415
