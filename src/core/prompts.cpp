/*
 * Passes each question to the object held in one shared pointer, or gives a fixed answer when that
 * is null.
 */
#include "core/prompts.h"

#include "core/programoutput.h"

namespace crv415 {

namespace {

Prompts *prompts = nullptr;

} // namespace

SaveChoice Prompts::SaveQuestion(const QString &) {
    return SaveChoice::Discard;
}

// Stores the pointer without taking ownership: the object must stay alive until another one, or
// null, is set.
void SetPrompts(Prompts *next) {
    prompts = next;
}

Prompts *CurrentPrompts() {
    return prompts;
}

void ShowMessage(const QString &text, const QString &detail) {
    if (prompts) {
        prompts->Message(text, detail, false);
    } else {
        // A detail goes in brackets on the same line: "No module" with "not found" prints "No
        // module (not found)".
        PrintProgramLine(detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + u')');
    }
}

void ShowErrorMessage(const QString &text) {
    if (prompts) {
        prompts->Message(text, QString(), true);
    } else {
        PrintProgramLine(text);
    }
}

bool AskYesNo(const QString &text) {
    // The null test comes first, so without prompts the answer is No and nothing is called.
    return prompts && prompts->Question(text);
}

SaveChoice AskSaveChanges(const QString &text) {
    return prompts ? prompts->SaveQuestion(text) : SaveChoice::Discard;
}

QString AskFileName(FileDialogKind kind, QWidget *parent, const QString &suggested) {
    return prompts ? prompts->FileName(kind, parent, suggested) : QString();
}

} // namespace crv415
