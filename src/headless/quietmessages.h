#pragma once

namespace crv415 {

// For the headless commands: the toolkit's debug, info and warning messages are left out
// ("XDG_RUNTIME_DIR not set", "inotify_add_watch failed", "QPainter::end: ..."): they tell the
// reader of a report or a picture's command nothing, and the program itself never writes
// through them (its own lines and the module's go to standard error directly). Critical and
// fatal messages still pass.
void QuietToolkitMessages();

} // namespace crv415
