#pragma once

#include <cstdio>

namespace crv415 {

// Whether size more bytes still fit into what the stream's buffer holds unwritten, so that
// they go out with it in one write (streamroom_<platform>.cpp).
bool FitsInStreamBuffer(std::FILE *stream, size_t size);

} // namespace crv415
