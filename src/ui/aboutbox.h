#pragma once

#include <QString>

namespace crv415 {

// What Help › About says: the program, its version and its licence.
QString AboutText();

// Shows AboutText in the program's message box.
void ShowAbout();

} // namespace crv415
