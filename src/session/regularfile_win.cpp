/*
 * Loads a disk file whole into memory on Windows, or returns the reason it will not. Checks run
 * from attributes to open handle, then type, then size, so the buffer is allocated only for a disk
 * file within the limit. Handle closes the file on each way out.
 */
#include "session/regularfile.h"

#include <QDir>

#include <windows.h>

namespace crv415 {

namespace {

// Sole owner of the handle. Copying is deleted because two owners would close it twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

} // namespace

// A folder, a device (CON, NUL, COM1) or a pipe is told apart on the open handle, before
// anything is read from it.
std::variant<QByteArray, QString> ReadRegularFile(const QString &path, qint64 most) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return qt_error_string();
    }
    // Tested before opening, since CreateFileW opens no folder without a backup flag and would
    // give a less helpful error.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return QStringLiteral("it is a folder");
    }
    const Handle file(CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        return qt_error_string();
    }
    switch (GetFileType(file.Get())) {
    case FILE_TYPE_DISK:
        break;
    case FILE_TYPE_PIPE:
        return QStringLiteral("it is a named pipe, not a file");
    case FILE_TYPE_CHAR:
        return QStringLiteral("it is a device, not a file");
    default:
        return QStringLiteral("it is not a regular file");
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        return qt_error_string();
    }
    // A file of exactly most bytes passes.
    if (size.QuadPart > most) {
        return QStringLiteral("it is larger than %1 bytes, far more than a session needs")
            .arg(most);
    }
    QByteArray data(static_cast<qsizetype>(size.QuadPart), Qt::Uninitialized);
    qsizetype done = 0;
    // ReadFile may deliver less than asked, so the loop goes on from done. Zero bytes means the
    // file has shrunk since its size was taken, and the buffer is cut to what arrived.
    while (done < data.size()) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), data.data() + done, static_cast<DWORD>(data.size() - done), &got,
                      nullptr)) {
            return qt_error_string();
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    data.truncate(done);
    return data;
}

} // namespace crv415
