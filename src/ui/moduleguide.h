#pragma once

#include <QString>

namespace crv415 {

// The module guide as installed with the program: the documentation folder beside the
// program's folder (share/doc/crv415/module-guide.md under the prefix). A build tree keeps a
// copy at the same place, so that the program run from it finds the guide too.
QString ModuleGuidePath(const QString &programFolder);

// Help › Module Guide: opens the guide in the desktop's program for it, or says where it is
// when that cannot be done.
void OpenModuleGuide();

} // namespace crv415
