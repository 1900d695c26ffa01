/*
 * Turns a burst of file and folder notifications into a callback once the file has come to rest.
 * Each notification records the file's stamp and restarts a single-shot timer; when that runs out,
 * Settled takes the stamp again and compares it with the loaded version, then with the one last
 * seen. Watch sets the path and the stamp that later ones are measured against.
 */
#include "usercode/modulewatcher.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace crv415 {

namespace {

constexpr int kSettleMilliseconds = 300;

} // namespace

ModuleWatcher::ModuleWatcher(std::function<void()> newVersion, QObject *parent)
    : QObject(parent), newVersion_(std::move(newVersion)), watcher_(new QFileSystemWatcher(this)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMilliseconds);
    connect(&settle_, &QTimer::timeout, this, &ModuleWatcher::Settled);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &ModuleWatcher::Changed);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &ModuleWatcher::Changed);
}

void ModuleWatcher::Watch(const QString &path) {
    if (path != path_) {
        // removePaths warns when handed an empty list.
        if (!watcher_->files().isEmpty()) {
            watcher_->removePaths(watcher_->files());
        }
        if (!watcher_->directories().isEmpty()) {
            watcher_->removePaths(watcher_->directories());
        }
        path_ = path;
    }
    loaded_ = StampOf(path_);
    lastSeen_ = loaded_;
    Rearm();
}

// A file replaced by a rename is a new file: the watch on the old one ends with it, and the
// folder's watch is what tells of the new one.
void ModuleWatcher::Rearm() {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!watcher_->directories().contains(folder) && QFileInfo(folder).isDir()) {
        watcher_->addPath(folder);
    }
    if (!watcher_->files().contains(path_) && QFileInfo(path_).isFile()) {
        watcher_->addPath(path_);
    }
}

void ModuleWatcher::Changed() {
    Rearm();
    lastSeen_ = StampOf(path_);
    settle_.start();
}

void ModuleWatcher::Settled() {
    Rearm();
    const FileStamp now = StampOf(path_);
    // A missing file, as midway through a replacement, is no version yet; its return brings
    // another notification.
    if (!now.exists || now == loaded_) {
        return;
    }
    if (now != lastSeen_) {
        lastSeen_ = now;
        settle_.start();
        return;
    }
    // Set before the callback, which may call Watch and so set loaded_ anew.
    loaded_ = now;
    newVersion_();
}

} // namespace crv415
