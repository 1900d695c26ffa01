#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace crv415 {

// Whether a name is a slip of the other: the same but for letter case, or one character
// substituted, inserted or deleted. A name is no slip of itself.
bool IsSlipOf(QStringView name, QStringView intended);

// One hint for each export of a module that is a slip of a routine's name (UserInit or a
// drawing routine) the module does not export exactly: "usercode.so exports DrawBb: did you
// mean DrawBB?". moduleName is the file's name as the messages give it.
QStringList MisspeltExportHints(const QStringList &exported, const QString &moduleName);

} // namespace crv415
