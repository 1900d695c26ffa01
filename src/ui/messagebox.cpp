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
        Sink()(text, QString());
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), text,
                          QMessageBox::Ok);
}

void SetMessageSink(MessageSink sink) {
    Sink() = std::move(sink);
}

} // namespace crv415
