#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <variant>

namespace crv415 {

// What a Windows DLL's headers say, read from its bytes without loading it: whether Windows
// can load it into this program, the names it exports and the DLLs it imports. Plain
// parsing, so it runs on every platform.
struct PeImage {
    QStringList exports;
    // Where each export lies, as an offset from the image's base, in the order of exports.
    QList<quint32> exportAddresses;
    QStringList imports;
};

// The image, or why the file cannot be a module of a 64-bit Windows program, in words for
// whoever built it: "a Linux shared library, not a Windows DLL", "not a 64-bit Windows DLL
// (built for 32-bit x86)", "not a DLL (a program; link it with -shared)".
std::variant<PeImage, QString> ReadPeImage(const QByteArray &file);

} // namespace crv415
