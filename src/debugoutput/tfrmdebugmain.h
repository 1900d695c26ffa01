#pragma once

#include "debugoutput/debuglinestore.h"
#include "debugoutput/debugmessageview.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace crv415 {

// The most lines the Debug Output window holds; past it the oldest go. A hundred thousand
// lines of a chatty module are some 20 MB and take a user long enough to scroll through.
inline constexpr qsizetype kDebugLineCapacity = 100000;

} // namespace crv415

// The Debug Output window: numbered, optionally time-stamped lines of the messages the
// module prints, filtered by level and switchable. It is created once, hidden, and lives to
// the end of the program; closing it only hides it, and it never keeps the program running.
// It holds at most a fixed number of lines, dropping the oldest and saying how many it
// dropped; the numbering goes on regardless. Every line it shows is also echoed (debugecho.h).
class TfrmDebugMain : public QWidget {
    Q_OBJECT

public:
    TfrmDebugMain();
    ~TfrmDebugMain() override;

    // Runs at the end of construction: lays out the message area, checks the three boxes,
    // takes the spinner's level, moves the window to (0, 0) and shows the kept messages.
    void FormCreate();

    // Shows the message as one line unless its level is above debugLevel or messages are
    // switched off; dropped messages take no number and are not echoed.
    void AddMessage(const QString &text, int32_t level);
    // Shows what the module wrote to standard output or standard error as one message of
    // level 1, a line each, numbered with the other messages and kept in reading order
    // whichever end is newest.
    void AddModuleOutput(const QStringList &lines);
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
    // Asks for a file and writes the lines to it, oldest first.
    void btnSaveClick();

    // At most this many lines are held; when there are more already, the oldest go now.
    void SetLineCapacity(qsizetype lines);
    const crv415::DebugLineStore &Lines() const;

    QStatusBar *barStatus = nullptr;
    QFrame *pnlBottom = nullptr;
    QCheckBox *chkEnableMessages = nullptr;
    QCheckBox *chkAddToTop = nullptr;
    QCheckBox *chkTimestamps = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnSave = nullptr;
    QLabel *lblDebugLevel = nullptr;
    // The spinner's own text field, made read-only: it always shows the spinner's value.
    QLineEdit *edtDebugLevel = nullptr;
    QSpinBox *spnDebugLevel = nullptr;
    QTabWidget *pgeMain = nullptr;
    QWidget *shtMessages = nullptr;
    DebugMessageView *mmoMessages = nullptr;
    // Says how many of the oldest lines were dropped; hidden until one is.
    QLabel *lblDropped = nullptr;

    // The number of the last line shown.
    int32_t messageCount = 0;
    // Until FormCreate runs these stay zero or false, as construction leaves them.
    int32_t debugLevel = 0;
    bool messagesEnabled = false;
    bool showTimestamps = false;
    bool newestAtTop = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void ConnectHandlers();
    void AddKeptMessages();
    // Whether a message of the level is shown rather than dropped.
    bool Passes(int32_t level) const;
    // Numbers, formats and stores one line; returns it.
    QString AddMessageAt(const QString &text, const QTime &time, bool continuesMessage);
    // Keeps the controls anchored to the right at their distance from the panel's edge.
    void AnchorRightControls();
    void FitDroppedLabel();
    void ShowDropped();

    crv415::DebugLineStore lines_{crv415::kDebugLineCapacity};
    // Messages dropped before the window existed, counted with those the store dropped.
    uint64_t droppedBeforeWindow_ = 0;
    QChar timeSeparator_;
    QTimer *droppedTimer_ = nullptr;
    QVBoxLayout *formLayout_ = nullptr;
};

// The Debug Output window, null until it is created.
extern TfrmDebugMain *frmDebugMain;

// A level-1 message, from the module's DebugPrint or from the host itself: the one way
// messages reach the window. Before the window exists the message is kept, and the window
// adds every kept message, in order, when it is created; such a message is echoed at once,
// with the number and time stamp the window will show.
void PostDebugMessage(const QString &text);
