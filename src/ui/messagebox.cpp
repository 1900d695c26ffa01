#include "ui/messagebox.h"

#include <QApplication>
#include <QMessageBox>

namespace crv415 {

namespace {

MessageSink &Sink() {
    static MessageSink sink;
    return sink;
}

} // namespace

void ShowMessage(const QString &text) {
    if (Sink()) {
        Sink()(text);
        return;
    }
    QMessageBox::information(QApplication::activeWindow(), QApplication::applicationName(), text,
                             QMessageBox::Ok);
}

void ShowErrorMessage(const QString &text) {
    if (Sink()) {
        Sink()(text);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text,
                          QMessageBox::Ok);
}

void SetMessageSink(MessageSink sink) {
    Sink() = std::move(sink);
}

} // namespace crv415
