#pragma once

#include <QString>
#include <QStringList>

namespace crv415 {

// The sessions opened or saved last, newest first, as File › Open Recent lists them; kept in the
// user's settings between runs.
class RecentFiles {
public:
    static constexpr int kMaxEntries = 8;

    // Reads the list from the settings; an entry that is no absolute path is left out.
    static RecentFiles Load();
    // Writes the list to the settings; false, with the reason in problem, when they cannot be
    // written.
    bool Store(QString *problem = nullptr) const;

    // Puts path first, once, and drops the oldest beyond kMaxEntries.
    void Add(const QString &path);
    void Remove(const QString &path);
    void Clear() { paths_.clear(); }
    const QStringList &Paths() const { return paths_; }

private:
    QStringList paths_;
};

} // namespace crv415
