#include "usercode/modulewatcher.h"

#include <QDir>

#include <windows.h>

namespace crv415 {

// Opened for no access and shared every way, so that a build writing the file meanwhile is
// never stopped by it; the volume and file index stand for Linux's device and inode.
FileStamp StampOf(const QString &path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    HANDLE file =
        CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool read = GetFileInformationByHandle(file, &information);
    CloseHandle(file);
    if (!read) {
        return {};
    }
    const auto join = [](DWORD high, DWORD low) { return (quint64(high) << 32) | low; };
    // 100 ns ticks.
    const auto modified = static_cast<qint64>(join(information.ftLastWriteTime.dwHighDateTime,
                                                   information.ftLastWriteTime.dwLowDateTime));
    return {true, information.dwVolumeSerialNumber,
            join(information.nFileIndexHigh, information.nFileIndexLow),
            static_cast<qint64>(join(information.nFileSizeHigh, information.nFileSizeLow)),
            modified * 100};
}

} // namespace crv415
