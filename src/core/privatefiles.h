#pragma once

#include <QString>

namespace crv415 {

// What the program needs of the platform to keep files that no other user may read, change or
// make it remove. Another user who shares the machine can plant folders and links in the
// system's temporary folder, and swap them while the program looks, so nothing here trusts a
// path it has not checked through an open handle, and no removal ever follows a link.

// Where this user's running programs keep their private files: "crv415" in the user's
// runtime folder ($XDG_RUNTIME_DIR) when there is one, otherwise "crv415-UID" in the system's
// temporary folder.
QString UserPrivateFolderLocation();

// Makes the folder at path (its parent must exist) reachable by this user alone, unless it
// exists, and checks that it is such a folder: a real folder, not a link, owned by this user,
// with no access for anyone else. Empty when it is, otherwise why not, in words.
QString MakeOwnPrivateFolder(const QString &path);

// True when path is a folder this user made for itself: not a link, owned by this user, with
// no access for anyone else.
bool IsOwnPrivateFolder(const QString &path);

// True when no one but this user can add, remove or rename what the folder at path holds:
// a real folder, owned by this user, not writable by group or others.
bool OnlyOwnerCanChange(const QString &path);

// Removes the folder at path and everything in it, only when it is an own private folder
// (IsOwnPrivateFolder), and without following a link anywhere below it: a link is removed,
// never what it points to. False when something could not be removed, or the folder is not
// one to remove.
bool RemoveOwnPrivateFolder(const QString &path);

} // namespace crv415
