#include "debugoutput/streamroom.h"

namespace crv415 {

// The C runtime's FILE counts the room left in a buffer being written in _cnt; a stream that
// has no buffer yet has none.
bool FitsInStreamBuffer(std::FILE *stream, size_t size) {
    return stream->_base && stream->_cnt >= 0 && size <= static_cast<size_t>(stream->_cnt);
}

} // namespace crv415
