#include "usercode/usermodule.h"

#include "core/privatefiles.h"
#include "core/programoutput.h"
#include "core/runfolder.h"

#include "usercode/faulttext.h"
#include "usercode/modulefile.h"
#include "usercode/moduleguard.h"
#include "usercode/moduleloader.h"
#include "usercode/origindependencies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <cstdio>

namespace crv415 {

namespace {

const RunFolder &Copies() {
    static const RunFolder folder(QStringLiteral("copies"));
    return folder;
}

bool WriteFile(const QString &path, const QByteArray &bytes, QString *reason) {
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.flush()) {
        *reason = QStringLiteral("cannot make a private copy: ") + copy.errorString();
        copy.remove();
        return false;
    }
    return true;
}

// How many folders above the module's the relative path climbs: 1 for "../lib/libhelper.so".
int FoldersAbove(const QString &relativePath) {
    int depth = 0;
    int above = 0;
    for (const QString &part : relativePath.split(QLatin1Char('/'))) {
        depth += part == QLatin1String("..") ? -1 : 1;
        above = std::max(above, -depth);
    }
    return above;
}

// Makes a folder of its own for one load, with the module's copy inside and the libraries it
// finds through $ORIGIN copied where $ORIGIN of the copy finds them: the folders above the
// module's that those paths climb to are made too, under their own names. Gives the copy's
// path, and the load's folder in *folder; empty with the reason on failure.
QString WritePrivateCopy(const QString &sourcePath, const QByteArray &bytes, QString *folder,
                         QString *reason) {
    static int copies = 0;
    if (!Copies().IsValid()) {
        *reason = QStringLiteral("cannot make a private copy: ") + Copies().ErrorString();
        return {};
    }
    const QFileInfo source(sourcePath);
    const QList<OriginDependency> dependencies =
        FindOriginDependencies(bytes, source.absolutePath());
    int above = 0;
    for (const OriginDependency &dependency : dependencies) {
        above = std::max(above, FoldersAbove(dependency.relativePath));
    }
    const QStringList sourceFolders =
        source.absolutePath().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList mirrored =
        sourceFolders.mid(std::max<qsizetype>(0, sourceFolders.size() - above));
    *folder = QDir(Copies().Path()).filePath(QString::number(++copies));
    const QString copyFolder = QDir(*folder).filePath(mirrored.join(QLatin1Char('/')));
    const QString copyPath = QDir(copyFolder).filePath(source.fileName());
    const QString problem = MakeOwnPrivateFolder(*folder);
    if (!problem.isEmpty()) {
        *reason = QStringLiteral("cannot make a private copy: ") + problem;
        return {};
    }
    bool written = QDir().mkpath(copyFolder) && WriteFile(copyPath, bytes, reason);
    for (const OriginDependency &dependency : dependencies) {
        const QString target = QDir::cleanPath(QDir(copyFolder).filePath(dependency.relativePath));
        if (!written || !target.startsWith(*folder + QLatin1Char('/'))) {
            continue;
        }
        QFile library(dependency.file);
        if (!QDir().mkpath(QFileInfo(target).path()) || !library.open(QIODevice::ReadOnly)) {
            *reason =
                QStringLiteral("cannot copy %1: %2").arg(dependency.file, library.errorString());
            written = false;
            continue;
        }
        written = WriteFile(target, library.readAll(), reason);
    }
    if (!written) {
        if (reason->isEmpty()) {
            *reason = QStringLiteral("cannot make a private copy in ") + *folder;
        }
        RemoveOwnPrivateFolder(*folder);
        return {};
    }
    return copyPath;
}

struct OpenCall {
    QString path;
    void *handle = nullptr;
    QString error;
};

void OpenCopy(void *call) {
    auto *open = static_cast<OpenCall *>(call);
    open->handle = OpenLibrary(open->path, &open->error);
}

} // namespace

void UserModule::PrepareCopies() {
    Copies();
}

bool UserModule::IsPrivateCopy(const QString &path) {
    return Copies().IsValid() && path.startsWith(Copies().Path() + QLatin1Char('/'));
}

std::unique_ptr<UserModule> UserModule::Load(const QString &path, QString *reason) {
    QString ignored;
    QString &why = reason ? *reason : ignored;
    if (!QFileInfo(path).isFile()) {
        why = QFileInfo::exists(path) ? QStringLiteral("not a file") : QStringLiteral("not found");
        return nullptr;
    }
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        why = QStringLiteral("cannot be read: ") + source.errorString();
        return nullptr;
    }
    // What is checked is what is copied, even while a build goes on writing the file.
    const QByteArray bytes = source.readAll();
    why = InspectModuleBytes(bytes);
    if (!why.isEmpty()) {
        return nullptr;
    }
    QString folder;
    const QString copyPath = WritePrivateCopy(path, bytes, &folder, &why);
    if (copyPath.isEmpty()) {
        return nullptr;
    }
    OpenCall open{copyPath, nullptr, QString()};
    // A fault here leaves the half-loaded copy mapped for good: the loader gave no handle
    // to unload it with (docs/module-guide.md, "What the guard cannot undo").
    if (const auto fault = CallModule(OpenCopy, &open)) {
        why = DescribeLoaderFault(*fault, QStringLiteral("loading"));
        RemoveOwnPrivateFolder(folder);
        return nullptr;
    }
    if (!open.handle) {
        why = LoaderReason(open.error, copyPath, path);
        RemoveOwnPrivateFolder(folder);
        return nullptr;
    }
    return std::unique_ptr<UserModule>(
        new UserModule(open.handle, path, copyPath, folder, crv415::ExportedNames(bytes)));
}

UserModule::UserModule(void *handle, QString sourcePath, QString copyPath, QString copyFolder,
                       QStringList exportedNames)
    : handle_(handle), sourcePath_(std::move(sourcePath)), copyPath_(std::move(copyPath)),
      copyFolder_(std::move(copyFolder)), exportedNames_(std::move(exportedNames)) {}

uintptr_t UserModule::LoadBase() const {
    return LibraryLoadBase(handle_);
}

UserModule::~UserModule() {
    if (const auto fault = CallModule(CloseLibrary, handle_)) {
        PrintProgramLine(QStringLiteral("%1: %2; its code stays loaded")
                             .arg(QFileInfo(sourcePath_).fileName(),
                                  DescribeLoaderFault(*fault, QStringLiteral("unloading"))));
    }
    RemoveOwnPrivateFolder(copyFolder_);
}

void *UserModule::Resolve(const char *name) const {
    return LibrarySymbol(handle_, name);
}

} // namespace crv415
