#pragma once

#include <QString>
#include <QTime>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QVBoxLayout;

// The Debug Output window: numbered, optionally time-stamped lines of the messages the
// module prints, filtered by level and switchable. It is created once, hidden, and lives to
// the end of the program; closing it only hides it, and it never keeps the program running.
class TfrmDebugMain : public QWidget {
public:
    TfrmDebugMain();
    ~TfrmDebugMain() override;

    // Runs at the end of construction: lays out the message area, checks the three boxes,
    // takes the spinner's level, moves the window to (0, 0) and shows the kept messages.
    void FormCreate();

    // Shows the message as one line unless its level is above debugLevel or messages are
    // switched off; dropped messages take no number.
    void AddMessage(const QString &text, int32_t level);
    // Levels outside 1 to 5 are ignored.
    void SetDebugLevel(int32_t level);
    void SetMessagesEnabled(bool on);
    void SetShowTimestamps(bool on);
    void SetNewestAtTop(bool on);

    void chkEnableMessagesClick();
    void chkAddToTopClick();
    void chkTimestampsClick();
    void spnDebugLevelChanging(int32_t value);
    void btnClearClick();

    QStatusBar *barStatus = nullptr;
    QFrame *pnlBottom = nullptr;
    QCheckBox *chkEnableMessages = nullptr;
    QCheckBox *chkAddToTop = nullptr;
    QCheckBox *chkTimestamps = nullptr;
    QPushButton *btnClear = nullptr;
    QLabel *lblDebugLevel = nullptr;
    // The spinner's own text field, made read-only: it always shows the spinner's value.
    QLineEdit *edtDebugLevel = nullptr;
    QSpinBox *spnDebugLevel = nullptr;
    QTabWidget *pgeMain = nullptr;
    QWidget *shtMessages = nullptr;
    QTextEdit *mmoMessages = nullptr;

    // The number of the last line shown.
    int32_t messageCount = 0;
    // Until FormCreate runs these stay zero or false, as construction leaves them.
    int32_t debugLevel = 0;
    bool messagesEnabled = false;
    bool showTimestamps = false;
    bool newestAtTop = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void AddMessageAt(const QString &text, int32_t level, const QTime &time);
    // Keeps the controls anchored to the right at their distance from the panel's edge.
    void AnchorRightControls();
    void ScrollToNewest();

    QVBoxLayout *formLayout_ = nullptr;
    // Where the newest line went, which can differ from newestAtTop after a switch.
    bool newestLineAtTop_ = false;
};

// The Debug Output window, null until it is created.
extern TfrmDebugMain *frmDebugMain;

// A level-1 message from the module. Before the window exists the message is kept, and the
// window adds every kept message, in order, when it is created.
void PostDebugMessage(const QString &text);
