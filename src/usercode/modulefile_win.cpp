/*
 * Gives the Windows folders for the module search, and takes both the reason to refuse a file and
 * its exported names from ReadPeImage(), which yields either a text or an image.
 */
#include "usercode/modulefile.h"

#include "usercode/peimage.h"

#include <QDir>

#include <windows.h>

namespace crv415 {

// Where LoadLibrary looks after the program's own folder: the system folders, then PATH.
QStringList SystemLibraryFolders() {
    QStringList folders;
    wchar_t folder[MAX_PATH];
    // The length leaves out the final null on success; it is 0 on failure, and the size needed
    // when the buffer is too small.
    if (const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
        length > 0 && length < MAX_PATH) {
        folders.append(QDir::fromNativeSeparators(QString::fromWCharArray(folder, length)));
    }
    if (const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
        length > 0 && length < MAX_PATH) {
        folders.append(QDir::fromNativeSeparators(QString::fromWCharArray(folder, length)));
    }
    // An empty entry, as in "C:/a;;C:/b", is dropped: QDir would take it for the current
    // directory.
    for (const QString &entry :
         qEnvironmentVariable("PATH").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        folders.append(QDir::fromNativeSeparators(entry));
    }
    return folders;
}

QString InspectModuleBytes(const QByteArray &bytes) {
    const auto image = ReadPeImage(bytes);
    return std::holds_alternative<QString>(image) ? std::get<QString>(image) : QString();
}

QStringList ExportedNames(const QByteArray &bytes) {
    const auto image = ReadPeImage(bytes);
    return std::holds_alternative<PeImage>(image) ? std::get<PeImage>(image).exports
                                                  : QStringList();
}

} // namespace crv415
