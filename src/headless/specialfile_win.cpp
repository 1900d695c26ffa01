/*
 * Writes bytes straight to a Windows device or pipe and leaves disk files to another writer. The
 * result has three states: no value means that nothing was written here and the path is for the
 * file writer, an empty string means that all bytes went out, and a text is the reason for a
 * failure.
 */
#include "headless/specialfile.h"

#include <QDir>

#include <windows.h>

namespace crv415 {

std::optional<QString> WriteUnlessFile(const QString &path, const QByteArray &bytes) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return QStringLiteral("it is a folder");
    }
    // A device (NUL, a port) or a pipe opens without being made; a file is left to the
    // checked writer, which replaces it whole.
    HANDLE target = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // OPEN_EXISTING creates nothing, so a path that does not exist yet ends here with no value, as
    // does one that cannot be opened.
    if (target == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    const DWORD type = GetFileType(target);
    if (type == FILE_TYPE_DISK) {
        CloseHandle(target);
        return std::nullopt;
    }
    QString problem;
    qsizetype done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        // One call may take only part of the data: when 4 of 10 bytes went out, the next turn
        // sends 6 from offset 4.
        if (!WriteFile(target, bytes.constData() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0) {
            problem = QStringLiteral("the write failed (error %1)").arg(GetLastError());
            break;
        }
        done += written;
    }
    CloseHandle(target);
    return problem;
}

} // namespace crv415
