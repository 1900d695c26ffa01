#include "debugoutput/tfrmdebugmain.h"

#include "core/prompts.h"
#include "debugoutput/debugecho.h"
#include "debugoutput/debugline.h"
#include "debugoutput/debugmessageview.h"
#include "debugoutput/keptmessages.h"
#include "debugoutput/moduleoutput.h"
#include "debugoutput/savedebuglines.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSizeGrip>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

TfrmDebugMain *frmDebugMain = nullptr;

namespace {

constexpr int kClientWidth = 375;
constexpr int kClientHeight = 474;
constexpr int kFontPixels = 11;
constexpr int kStatusBarHeight = 19;
constexpr int kStatusSpacing = 12;
constexpr int kBottomPanelHeight = 79;
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 5;
// The count of dropped lines follows at the cadence of the view's scroll bar: under a flood
// every line drops one, and a text set per line would cost more than the line.
constexpr int kDroppedIntervalMs = 100;

// Left edges as laid out in a panel of the window's full client width; the right-anchored
// controls keep their distance from the panel's right edge.
constexpr int kClearLeft = 286;
constexpr int kSaveLeft = 205;
constexpr int kLevelLabelLeft = 257;
constexpr int kLevelSpinnerLeft = 329;

int FromRight(int left, int panelWidth) {
    return panelWidth - (kClientWidth - left);
}

QCheckBox *NewCheckBox(QWidget *parent, const char *name, const QString &caption,
                       const QRect &geometry) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    // The sizes were measured for a narrower font than most systems have; a caption is
    // never cut. The hint only knows the real font and style once polished.
    box->ensurePolished();
    box->setGeometry(geometry.x(), geometry.y(),
                     std::max(geometry.width(), box->sizeHint().width()), geometry.height());
    return box;
}

QString DroppedText(uint64_t dropped, qsizetype capacity) {
    const QLocale locale;
    return QStringLiteral("%1 oldest %2 dropped; the window keeps %3")
        .arg(locale.toString(static_cast<qulonglong>(dropped)),
             dropped == 1 ? QStringLiteral("line") : QStringLiteral("lines"),
             locale.toString(static_cast<qlonglong>(capacity)));
}

} // namespace

TfrmDebugMain::TfrmDebugMain() : timeSeparator_(crv415::LocaleTimeSeparator(QLocale())) {
    CreateControls();
    ConnectHandlers();
    messageCount = 0;
    FormCreate();
    frmDebugMain = this;
}

TfrmDebugMain::~TfrmDebugMain() {
    if (frmDebugMain == this) {
        frmDebugMain = nullptr;
    }
    // The view reads the lines, which go before the base class deletes the child widgets.
    delete mmoMessages;
}

void TfrmDebugMain::CreateControls() {
    setObjectName(QStringLiteral("frmDebugMain"));
    setWindowTitle(QStringLiteral("Debug Output"));
    // The main window alone decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kClientWidth, kClientHeight);

    QFont smallFont = font();
    smallFont.setPixelSize(kFontPixels);

    barStatus = new QStatusBar(this);
    barStatus->setObjectName(QStringLiteral("barStatus"));
    barStatus->setSizeGripEnabled(true);
    barStatus->setFixedHeight(kStatusBarHeight);

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlBottom->setFixedHeight(kBottomPanelHeight);
    pnlBottom->setFont(smallFont);

    chkEnableMessages = NewCheckBox(pnlBottom, "chkEnableMessages",
                                    QStringLiteral("Enable  messages"), {12, 8, 113, 17});
    chkAddToTop =
        NewCheckBox(pnlBottom, "chkAddToTop", QStringLiteral("Newest at top"), {12, 31, 93, 17});
    chkTimestamps =
        NewCheckBox(pnlBottom, "chkTimestamps", QStringLiteral("Timestamps"), {12, 54, 97, 17});

    btnClear = new QPushButton(QStringLiteral("Clear"), pnlBottom);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setGeometry(kClearLeft, 8, 75, 25);

    btnSave = new QPushButton(QStringLiteral("Save\u2026"), pnlBottom);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setGeometry(kSaveLeft, 8, 75, 25);

    lblDebugLevel = new QLabel(QStringLiteral("Debug level"), pnlBottom);
    lblDebugLevel->setObjectName(QStringLiteral("lblDebugLevel"));
    lblDebugLevel->move(kLevelLabelLeft, 48);
    lblDebugLevel->adjustSize();

    // The field and its arrows are one spin box: 17 pixels of field, 15 of arrows.
    spnDebugLevel = new QSpinBox(pnlBottom);
    spnDebugLevel->setObjectName(QStringLiteral("spnDebugLevel"));
    spnDebugLevel->setGeometry(kLevelSpinnerLeft, 44, 32, 21);
    spnDebugLevel->setRange(kMinLevel, kMaxLevel);
    spnDebugLevel->setSingleStep(1);
    spnDebugLevel->setWrapping(false);
    spnDebugLevel->setValue(kMinLevel);
    edtDebugLevel = spnDebugLevel->findChild<QLineEdit *>();
    edtDebugLevel->setObjectName(QStringLiteral("edtDebugLevel"));
    // Read-only on the field alone: the arrows and arrow keys still step the level.
    edtDebugLevel->setReadOnly(true);
    lblDebugLevel->setBuddy(spnDebugLevel);
    spnDebugLevel->setAccessibleName(lblDebugLevel->text());
    spnDebugLevel->setAccessibleDescription(
        QStringLiteral("The level of detail of the debug output, 1 to 5"));
    spnDebugLevel->setToolTip(spnDebugLevel->accessibleDescription());
    pnlBottom->installEventFilter(this);

    pgeMain = new QTabWidget(this);
    pgeMain->setObjectName(QStringLiteral("pgeMain"));
    pgeMain->setFont(smallFont);
    shtMessages = new QWidget;
    shtMessages->setObjectName(QStringLiteral("shtMessages"));
    pgeMain->addTab(shtMessages, QStringLiteral("Messages"));

    mmoMessages = new DebugMessageView(lines_, shtMessages);
    mmoMessages->setObjectName(QStringLiteral("mmoMessages"));

    lblDropped = new QLabel(barStatus);
    lblDropped->setObjectName(QStringLiteral("lblDropped"));
    barStatus->addWidget(lblDropped, 1);
    lblDropped->hide();
    // A label of fixed size takes a new text without laying out the status bar again; its
    // width follows the bar's (eventFilter).
    barStatus->installEventFilter(this);
    droppedTimer_ = new QTimer(this);
    droppedTimer_->setSingleShot(true);
    droppedTimer_->setInterval(kDroppedIntervalMs);

    formLayout_ = new QVBoxLayout(this);
    formLayout_->setContentsMargins(0, 0, 0, 0);
    formLayout_->setSpacing(0);
    formLayout_->addWidget(pnlBottom);
    formLayout_->addWidget(barStatus);
}

void TfrmDebugMain::ConnectHandlers() {
    connect(chkEnableMessages, &QCheckBox::toggled, this, &TfrmDebugMain::chkEnableMessagesClick);
    connect(chkAddToTop, &QCheckBox::toggled, this, &TfrmDebugMain::chkAddToTopClick);
    connect(chkTimestamps, &QCheckBox::toggled, this, &TfrmDebugMain::chkTimestampsClick);
    connect(spnDebugLevel, &QSpinBox::valueChanged, this, &TfrmDebugMain::spnDebugLevelChanging);
    connect(btnClear, &QPushButton::clicked, this, &TfrmDebugMain::btnClearClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDebugMain::btnSaveClick);
    connect(droppedTimer_, &QTimer::timeout, this, &TfrmDebugMain::ShowDropped);
}

void TfrmDebugMain::FormCreate() {
    formLayout_->insertWidget(0, pgeMain, 1);
    auto *pageLayout = new QVBoxLayout(shtMessages);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(mmoMessages);

    pnlBottom->setFrameShape(QFrame::NoFrame);

    chkTimestamps->setChecked(true);
    chkAddToTop->setChecked(true);
    chkEnableMessages->setChecked(true);

    SetShowTimestamps(chkTimestamps->isChecked());
    SetNewestAtTop(chkAddToTop->isChecked());
    SetMessagesEnabled(chkEnableMessages->isChecked());

    SetDebugLevel(spnDebugLevel->value());

    move(0, 0);

    AddKeptMessages();
}

// Kept messages were echoed when they were posted, with the numbers they get here.
void TfrmDebugMain::AddKeptMessages() {
    crv415::KeptDebugMessages kept = crv415::TakeKeptDebugMessages();
    droppedBeforeWindow_ = kept.dropped;
    messageCount += static_cast<int32_t>(kept.dropped);
    for (const crv415::KeptDebugMessage &message : kept.messages) {
        AddMessageAt(message.text, message.time, message.continuesMessage);
    }
    if (kept.dropped > 0) {
        droppedTimer_->start();
    }
}

// A message the window drops is not echoed either: the echo is a copy of the window's lines,
// numbered as they are, so that a crash takes nothing the window showed, and a user who
// switched messages off or filtered them by level hears nothing of them anywhere.
void TfrmDebugMain::AddMessage(const QString &text, int32_t level) {
    if (Passes(level)) {
        crv415::EchoDebugLine(AddMessageAt(text, crv415::LocalTimeNow(), false));
    }
}

// Not echoed: the module's output reached the terminal as the module wrote it.
void TfrmDebugMain::AddModuleOutput(const QStringList &lines) {
    if (!Passes(kMinLevel)) {
        return;
    }
    const QTime time = crv415::LocalTimeNow();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        AddMessageAt(lines[i], time, i > 0);
    }
}

bool TfrmDebugMain::Passes(int32_t level) const {
    return level <= debugLevel && messagesEnabled;
}

QString TfrmDebugMain::AddMessageAt(const QString &text, const QTime &time, bool continuesMessage) {
    ++messageCount;
    QString line =
        crv415::FormatDebugLine(messageCount, text, showTimestamps, time, timeSeparator_);
    const crv415::DebugLineStore::Added added = lines_.Add(line, continuesMessage);
    mmoMessages->LineAdded(added);
    if (added.droppedRow >= 0 && !droppedTimer_->isActive()) {
        droppedTimer_->start();
    }
    return line;
}

void TfrmDebugMain::SetDebugLevel(int32_t level) {
    if (level < kMinLevel || level > kMaxLevel) {
        return;
    }
    debugLevel = level;
    spnDebugLevel->setValue(level);
}

void TfrmDebugMain::SetMessagesEnabled(bool on) {
    messagesEnabled = on;
    chkEnableMessages->setChecked(on);
}

void TfrmDebugMain::SetShowTimestamps(bool on) {
    showTimestamps = on;
    chkTimestamps->setChecked(on);
}

void TfrmDebugMain::SetNewestAtTop(bool on) {
    newestAtTop = on;
    chkAddToTop->setChecked(on);
    if (lines_.NewestAtTop() != on) {
        lines_.SetNewestAtTop(on);
        mmoMessages->Reset();
    }
}

void TfrmDebugMain::chkEnableMessagesClick() {
    SetMessagesEnabled(chkEnableMessages->isChecked());
}

void TfrmDebugMain::chkAddToTopClick() {
    SetNewestAtTop(chkAddToTop->isChecked());
}

void TfrmDebugMain::chkTimestampsClick() {
    SetShowTimestamps(chkTimestamps->isChecked());
}

void TfrmDebugMain::spnDebugLevelChanging(int32_t value) {
    SetDebugLevel(value);
}

void TfrmDebugMain::btnClearClick() {
    lines_.Clear();
    droppedBeforeWindow_ = 0;
    mmoMessages->Reset();
    ShowDropped();
    messageCount = 0;
}

void TfrmDebugMain::btnSaveClick() {
    const QString fileName =
        crv415::AskFileName(crv415::FileDialogKind::SaveDebugLines, this,
                            QDir::home().filePath(QStringLiteral("debug-output.txt")));
    if (fileName.isEmpty()) {
        return;
    }
    const QString error = crv415::SaveDebugLines(fileName, lines_);
    if (!error.isEmpty()) {
        crv415::ShowMessage(QStringLiteral("The messages could not be saved to %1: %2")
                                .arg(QDir::toNativeSeparators(fileName), error));
    }
}

void TfrmDebugMain::SetLineCapacity(qsizetype lines) {
    lines_.SetCapacity(lines);
    mmoMessages->Reset();
    ShowDropped();
}

const crv415::DebugLineStore &TfrmDebugMain::Lines() const {
    return lines_;
}

bool TfrmDebugMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnlBottom && event->type() == QEvent::Resize) {
        AnchorRightControls();
    }
    if (watched == barStatus && event->type() == QEvent::Resize) {
        FitDroppedLabel();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDebugMain::AnchorRightControls() {
    const int width = pnlBottom->width();
    btnClear->move(FromRight(kClearLeft, width), btnClear->y());
    btnSave->move(FromRight(kSaveLeft, width), btnSave->y());
    lblDebugLevel->move(FromRight(kLevelLabelLeft, width), lblDebugLevel->y());
    spnDebugLevel->move(FromRight(kLevelSpinnerLeft, width), spnDebugLevel->y());
}

// The room the status bar's layout has for its one widget, left of the size grip, less the
// spacing the layout keeps around it.
void TfrmDebugMain::FitDroppedLabel() {
    const QWidget *grip = barStatus->findChild<QSizeGrip *>();
    const int gripWidth = grip ? grip->sizeHint().width() : 0;
    lblDropped->setFixedSize(std::max(0, barStatus->width() - gripWidth - kStatusSpacing),
                             lblDropped->fontMetrics().height());
}

void TfrmDebugMain::ShowDropped() {
    const uint64_t dropped = lines_.Dropped() + droppedBeforeWindow_;
    lblDropped->setVisible(dropped > 0);
    if (dropped > 0) {
        lblDropped->setText(DroppedText(dropped, lines_.Capacity()));
    }
}

void PostDebugMessage(const QString &text) {
    crv415::CountPostedDebugMessage();
    if (frmDebugMain) {
        frmDebugMain->AddMessage(text, kMinLevel);
        return;
    }
    // The window starts with time stamps on and takes every kept message.
    const QTime time = crv415::LocalTimeNow();
    const int32_t number =
        crv415::KeepDebugMessage(text, time, static_cast<size_t>(crv415::kDebugLineCapacity));
    crv415::EchoDebugLine(
        crv415::FormatDebugLine(number, text, true, time, crv415::LocaleTimeSeparator(QLocale())));
}

namespace crv415 {

void PostModuleOutput(const QByteArray &bytes, ModuleStream stream) {
    const QStringList lines = ModuleOutputLines(bytes, stream);
    if (frmDebugMain) {
        frmDebugMain->AddModuleOutput(lines);
        return;
    }
    const QTime time = crv415::LocalTimeNow();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        KeepDebugMessage(lines[i], time, static_cast<size_t>(kDebugLineCapacity), i > 0);
    }
}

void CaptureModuleOutput() {
    if (StartOutputCapture(PostModuleOutput)) {
        SetDebugEcho(TerminalErrorStream());
    }
}

} // namespace crv415
