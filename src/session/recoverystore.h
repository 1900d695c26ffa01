#pragma once

#include "core/sessionstate.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

namespace crv415 {

// The recovery files of running instances, one per instance, in one folder. Each file
// (NAME.crv415, a session file) has a lock file beside it (NAME.lock) that its instance holds
// while it runs. A recovery file whose lock can be taken belongs to an instance that ended
// without removing it: QLockFile takes a lock whose process is gone (or was replaced by
// another program under the same id) and never one whose process still runs, whatever its
// age, so running instances never take each other's files.
class RecoveryStore {
public:
    // Where the program keeps them: "recovery" in the user's application data folder.
    static QString DefaultFolder();

    explicit RecoveryStore(QString folder = DefaultFolder());
    // A normal end: the file is removed.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    // Takes a new slot unless the store has one, so that a folder that cannot be written shows
    // before there is anything to lose. The folder is made for this user alone, and one that
    // others can change is not used. Returns an empty string, or what went wrong.
    QString Claim();

    // Replaces this instance's recovery file with state, atomically (the old contents stay
    // when the write fails); the first write takes a new slot. Returns an empty string, or what
    // went wrong, in the system's words where it has them ("No space left on device").
    QString Write(const SessionState &state);

    // Removes this instance's recovery file and gives up its slot.
    void Remove();

    // The session of the newest recovery file left by an instance that has ended. Its slot
    // becomes this store's own, so later writes replace that file and no other instance can
    // take it. A file that cannot be read, damaged or written by a newer version, is never
    // deleted: it is moved into the folder "kept" under a name that says why and when, and
    // reported through report (one text naming where it went and its problem); the search then
    // goes on. Only while this store has no slot of its own, and only in a folder no one else
    // can change.
    std::optional<SessionState> AdoptOrphan(const std::function<void(const QString &)> &report);

    // This instance's recovery file; empty before the first write or adoption.
    QString FilePath() const { return filePath_; }

private:
    bool TakeSlot(const QString &baseName);
    // Gives up the slot and leaves its file alone.
    void Release();
    // Moves the file of the slot aside and gives the slot up; returns the report.
    QString KeepAside(const QString &problem);
    void RemoveStrayLocks();

    QString folder_;
    QString filePath_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace crv415
