#pragma once

#include <QString>

class QWidget;

namespace crv415 {

// What a file dialog asks for.
enum class FileDialogKind {
    OpenSession,
    SaveSession,
    ExportPicture,
    SaveDebugLines,
    LoadModule,
};

// The answers to "Save changes before closing?".
enum class SaveChoice {
    Save,
    Discard,
    Cancel,
};

// Every modal question the program asks goes through one Prompts object:
// message boxes, yes/no questions and file dialogs. The program sets the
// dialogs (ui/dialogprompts.h), the headless commands answer on standard error,
// and tests answer every question in one place.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A box with one OK button; error makes it the standard error box. The
    // detail, when there is one, is shown under the text: why, for whoever can
    // act on it.
    virtual void Message(const QString &text, const QString &detail, bool error) = 0;
    // Yes and No, Yes the default; true for Yes.
    virtual bool Question(const QString &text) = 0;
    // Save, Discard and Cancel, Save the default. Where nobody can answer (the headless
    // commands), nothing is kept: Discard, as a yes/no question is answered No.
    virtual SaveChoice SaveQuestion(const QString &text);
    // The chosen path, or an empty string when cancelled. suggested is the file
    // name (or full path) the dialog starts with. A save dialog adds the kind's
    // suffix to a name typed without one and asks before replacing an existing
    // file.
    virtual QString FileName(FileDialogKind kind, QWidget *parent, const QString &suggested) = 0;
};

// The prompts asked from now on. Without any, messages go to standard error,
// questions are answered No and file dialogs cancelled, so nothing ever blocks
// unseen.
void SetPrompts(Prompts *prompts);
Prompts *CurrentPrompts();

// Start-up problems such as a missing module.
void ShowMessage(const QString &text, const QString &detail = {});
// The standard error box: an exception that reached the event loop, a module's
// fault.
void ShowErrorMessage(const QString &text);
bool AskYesNo(const QString &text);
SaveChoice AskSaveChanges(const QString &text);
QString AskFileName(FileDialogKind kind, QWidget *parent, const QString &suggested);

} // namespace crv415
