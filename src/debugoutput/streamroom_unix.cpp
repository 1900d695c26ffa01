/*
 * Compares the stream's pending bytes plus size with its whole buffer.
 */
#include "debugoutput/streamroom.h"

#include <stdio_ext.h>

namespace crv415 {

bool FitsInStreamBuffer(std::FILE *stream, size_t size) {
    return __fpending(stream) + size <= __fbufsize(stream);
}

} // namespace crv415
