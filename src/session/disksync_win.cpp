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
    wchar_t *text = nullptr;
    const DWORD error = GetLastError();
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString reason = length > 0 ? QString::fromWCharArray(text, length).trimmed()
                                      : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return reason;
}

} // namespace crv415
