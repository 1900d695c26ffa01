// On Windows a folder is private through its access list: a folder made under the user's
// local application data inherits the profile's list (this user, SYSTEM and the
// administrators), and a link there is a reparse point, which nothing here follows.
#include "core/privatefiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <vector>

namespace crv415 {

namespace {

std::wstring Native(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

DWORD Attributes(const QString &path) {
    return GetFileAttributesW(Native(path).c_str());
}

bool IsRealFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The user this process runs as.
std::vector<BYTE> OwnUser() {
    HANDLE token = nullptr;
    std::vector<BYTE> user;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return user;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        user.clear();
    }
    CloseHandle(token);
    return user;
}

bool OwnedByThisUser(const QString &path) {
    static const std::vector<BYTE> user = OwnUser();
    if (user.empty()) {
        return false;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring name = Native(path);
    if (GetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const auto *token = reinterpret_cast<const TOKEN_USER *>(user.data());
    // An administrator's files are owned by the administrators group unless set otherwise.
    const bool own =
        EqualSid(owner, token->User.Sid) || IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
    LocalFree(descriptor);
    return own;
}

// Removes what the folder holds without following a reparse point: a link or junction is
// removed itself, never what it points to.
bool RemoveContents(const QString &folder) {
    bool removed = true;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        const DWORD attributes = Attributes(entry);
        const std::wstring name = Native(entry);
        if (IsRealFolder(attributes)) {
            removed = RemoveContents(entry) && removed;
            removed = RemoveDirectoryW(name.c_str()) && removed;
        } else if (attributes != INVALID_FILE_ATTRIBUTES &&
                   (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            removed = RemoveDirectoryW(name.c_str()) && removed;
        } else {
            SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
            removed = DeleteFileW(name.c_str()) && removed;
        }
    }
    return removed;
}

// Whether this process runs with a token of less than medium integrity, as a module's process
// in the Windows box does (usercode/modulesandbox_win.cpp).
bool LowIntegrity() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    DWORD size = 0;
    GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
    std::vector<char> label(size);
    bool low = false;
    if (size > 0 && GetTokenInformation(token, TokenIntegrityLevel, label.data(), size, &size)) {
        const PSID sid = reinterpret_cast<TOKEN_MANDATORY_LABEL *>(label.data())->Label.Sid;
        low = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1) <
              SECURITY_MANDATORY_MEDIUM_RID;
    }
    CloseHandle(token);
    return low;
}

} // namespace

// %LOCALAPPDATA%\crv415-run: the local application data folder is there for every user, and
// the folder is made in it directly. A process of low integrity may write only its temporary
// folder (in the box, its scratch folder): the folder is made there.
QString UserPrivateFolderLocation() {
    const QString parent =
        LowIntegrity() ? QDir::tempPath()
                       : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(parent).filePath(QStringLiteral("crv415-run"));
}

QString MakeOwnPrivateFolder(const QString &path) {
    if (Attributes(path) == INVALID_FILE_ATTRIBUTES &&
        !CreateDirectoryW(Native(path).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
        return QStringLiteral("cannot make the folder %1 (error %2)")
            .arg(QDir::toNativeSeparators(path))
            .arg(GetLastError());
    }
    if (!IsRealFolder(Attributes(path))) {
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(path));
    }
    if (!OwnedByThisUser(path)) {
        return QStringLiteral("%1 belongs to another user").arg(QDir::toNativeSeparators(path));
    }
    return QString();
}

bool IsOwnPrivateFolder(const QString &path) {
    return IsRealFolder(Attributes(path)) && OwnedByThisUser(path);
}

bool OnlyOwnerCanChange(const QString &path) {
    return IsOwnPrivateFolder(path);
}

bool RemoveOwnPrivateFolder(const QString &path) {
    if (!IsOwnPrivateFolder(path)) {
        return false;
    }
    const bool emptied = RemoveContents(path);
    return RemoveDirectoryW(Native(path).c_str()) && emptied;
}

} // namespace crv415
