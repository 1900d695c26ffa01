#pragma once

// Session files: a session (SessionState) as JSON. docs/session-format.md lists every key with
// its range and the message a bad value gives.

#include "core/sessionstate.h"

#include <QByteArray>
#include <QString>

#include <variant>

namespace crv415 {

inline constexpr char kSessionFormatName[] = "crv415-session";
inline constexpr int kSessionFormatVersion = 1;
inline constexpr char kSessionFileSuffix[] = "crv415";
// The largest session file. The knot edit keeps pasted text of any length, so only the knot
// text can come near it (a 16-million-character knot sequence); a larger session is refused
// when it is saved, rather than written to a file that could not be opened, and a larger file
// is refused before it is read into memory.
inline constexpr qint64 kMaxSessionFileSize = 16 * 1024 * 1024;

// The session as an indented JSON document.
QByteArray SessionToJson(const SessionState &state);

// The session in data, or the first problem found, in words, without the file's name. Nothing
// is taken from a file that has any problem.
std::variant<SessionState, QString> ParseSession(const QByteArray &data);

// The session in the file at path, or one message that names the file and its first problem.
// Only a regular file is read: a folder, a named pipe, a device or a socket is refused at once.
std::variant<SessionState, QString> ReadSessionFile(const QString &path);

// Whether the file at path is a session file of a newer format than this version reads: a
// problem that a later version of the program cures, unlike damage.
bool IsNewerSessionFormat(const QString &path);

// Writes the session to path atomically: the file is either replaced as a whole or left as it
// was. Returns an empty string, or a message that names the file and the reason.
QString WriteSessionFile(const QString &path, const SessionState &state);
// The same, but what went wrong is the reason alone, in words, without the file's name.
QString WriteSessionData(const QString &path, const SessionState &state);

// path with "." and suffix appended when its file name has no suffix of its own.
QString WithSuffix(const QString &path, const QString &suffix);

} // namespace crv415
