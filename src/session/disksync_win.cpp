#include "session/disksync.h"

#include <windows.h>

#include <io.h>

namespace crv415 {

// Where Qt gives no C runtime descriptor for the file, commit's own flush is all there is.
QString SyncToDisk(QFileDevice &file) {
    const int descriptor = file.handle();
    if (descriptor < 0) {
        return QString();
    }
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    if (handle == INVALID_HANDLE_VALUE || FlushFileBuffers(handle)) {
        return QString();
    }
    // The system's words for GetLastError().
    return qt_error_string();
}

} // namespace crv415
