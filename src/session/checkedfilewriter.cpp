#include "session/checkedfilewriter.h"

#include "session/disksync.h"

#include <QSaveFile>

namespace crv415 {

namespace {

// A write that stops short sets no error of its own: the next one, with nothing written,
// fails with the system's reason.
QString WriteAll(QSaveFile &file, const QByteArray &bytes) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            return file.error() != QFileDevice::NoError
                       ? file.errorString()
                       : QStringLiteral("the file system took no more data");
        }
        written += count;
    }
    return QString();
}

} // namespace

// Unbuffered, so that each write reaches the file system at once and its failure is seen:
// buffered, the failure comes with the flush inside commit(), which this Qt does not count,
// and commit() then puts a cut-short file in place of the old one. An uncommitted QSaveFile
// removes its temporary file and leaves the old file alone.
QString WriteFileChecked(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString();
    }
    if (QString reason = WriteAll(file, bytes); !reason.isEmpty()) {
        return reason;
    }
    if (QString reason = SyncToDisk(file); !reason.isEmpty()) {
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace crv415
