/*
 * Opens modal QMessageBox windows over the active window, unless a replacement function is set;
 * then the call goes to that function and no window opens. Messages and questions have separate
 * replacements.
 */
#include "ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace crv415 {

namespace {

// Being a local static, the sink is built on first use, so it can't be reached before its
// construction.
MessageSink &Sink() {
    static MessageSink sink;
    return sink;
}

} // namespace

void ShowMessage(const QString &text, const QString &detail) {
    if (Sink()) {
        Sink()(text, detail);
        return;
    }
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setInformativeText(detail);
    box.exec();
}

void ShowErrorMessage(const QString &text) {
    if (Sink()) {
        // The empty detail makes an error look the same to the sink as a ShowMessage call without
        // detail.
        Sink()(text, QString());
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text,
                          QMessageBox::Ok);
}

void SetMessageSink(MessageSink sink) {
    Sink() = std::move(sink);
}

namespace {

QuestionSink &Answer() {
    static QuestionSink answer;
    return answer;
}

} // namespace

bool AskYesNo(const QString &text) {
    if (Answer()) {
        return Answer()(text);
    }
    // Escape counts as No here, so dismissing the question gives false.
    return QMessageBox::question(QApplication::activeWindow(), QApplication::applicationName(),
                                 text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void SetQuestionSink(QuestionSink answer) {
    Answer() = std::move(answer);
}

} // namespace crv415
