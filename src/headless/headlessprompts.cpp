/*
 * Registers itself as the program's prompts while it lives and answers each request at once, so no
 * answer waits for a person.
 */
#include "headless/headlessprompts.h"

#include "core/programoutput.h"

namespace crv415 {

HeadlessPrompts::HeadlessPrompts() {
    SetPrompts(this);
}

HeadlessPrompts::~HeadlessPrompts() {
    // Clears the prompts instead of bringing back earlier ones, so two instances should not
    // overlap.
    SetPrompts(nullptr);
}

void HeadlessPrompts::Message(const QString &text, const QString &detail, bool) {
    const QString line = detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + u')';
    messages_.append(line);
    PrintProgramLine(line);
}

bool HeadlessPrompts::Question(const QString &) {
    return false;
}

QString HeadlessPrompts::FileName(FileDialogKind, QWidget *, const QString &) {
    return QString();
}

} // namespace crv415
