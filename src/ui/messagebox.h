#pragma once

#include <QString>

#include <functional>

namespace crv415 {

// Every message box of the program goes through here, so that tests can
// collect the texts instead of blocking on a modal box.
using MessageSink = std::function<void(const QString &text, const QString &detail)>;

// Modal box with one OK button: start-up problems such as a missing module. The detail,
// when there is one, is shown under the text: why, for whoever can act on it.
void ShowMessage(const QString &text, const QString &detail = {});
// The standard error box for an exception that reached the event loop.
void ShowErrorMessage(const QString &text);

// Replaces the boxes by sink (both kinds); an empty sink restores them.
void SetMessageSink(MessageSink sink);

// A question with the buttons Yes and No, Yes the default; true for Yes.
bool AskYesNo(const QString &text);

// Answers the questions by answer instead of asking; an empty one asks again.
using QuestionSink = std::function<bool(const QString &text)>;
void SetQuestionSink(QuestionSink answer);

} // namespace crv415
