#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QFileSystemWatcher;

namespace crv415 {

// What identifies one version of a file: a rename puts another file in its place, a
// rewrite changes its size or time.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOf(const QString &path);

// Watches the module's file and calls back once a new version of it is complete: it has
// changed since the version last loaded, and then stayed unchanged for the settle time.
// Builds, copies and editors that save by renaming all end that way.
class ModuleWatcher : public QObject {
    Q_OBJECT

public:
    ModuleWatcher(std::function<void()> newVersion, QObject *parent);

    // Watches path, taking the file as it is now as the version loaded.
    void Watch(const QString &path);
    void SetSettleTime(int milliseconds) { settle_.setInterval(milliseconds); }

    const QString &Path() const { return path_; }

private:
    void Changed();
    void Settled();
    void Rearm();

    std::function<void()> newVersion_;
    QFileSystemWatcher *watcher_;
    QTimer settle_;
    QString path_;
    FileStamp loaded_;
    FileStamp lastSeen_;
};

} // namespace crv415
