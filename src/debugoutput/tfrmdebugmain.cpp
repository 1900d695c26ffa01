#include "debugoutput/tfrmdebugmain.h"

#include "debugoutput/debugline.h"
#include "debugoutput/keptmessages.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

TfrmDebugMain *frmDebugMain = nullptr;

namespace {

constexpr int kClientWidth = 375;
constexpr int kClientHeight = 474;
constexpr int kFontPixels = 11;
constexpr int kStatusBarHeight = 19;
constexpr int kBottomPanelHeight = 79;
constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 5;

// Left edges as laid out in a panel of the window's full client width; the right-anchored
// controls keep their distance from the panel's right edge.
constexpr int kClearLeft = 286;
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

} // namespace

TfrmDebugMain::TfrmDebugMain() {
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
    pnlBottom->installEventFilter(this);

    pgeMain = new QTabWidget(this);
    pgeMain->setObjectName(QStringLiteral("pgeMain"));
    pgeMain->setFont(smallFont);
    shtMessages = new QWidget;
    shtMessages->setObjectName(QStringLiteral("shtMessages"));
    pgeMain->addTab(shtMessages, QStringLiteral("Messages"));

    mmoMessages = new QTextEdit(shtMessages);
    mmoMessages->setObjectName(QStringLiteral("mmoMessages"));
    mmoMessages->setAcceptRichText(false);
    mmoMessages->setLineWrapMode(QTextEdit::WidgetWidth);
    mmoMessages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Messages are a record, not an edit: undo must not take them back, and an undo history
    // would double the memory of a long session.
    mmoMessages->setUndoRedoEnabled(false);

    formLayout_ = new QVBoxLayout(this);
    formLayout_->setContentsMargins(0, 0, 0, 0);
    formLayout_->setSpacing(0);
    formLayout_->addWidget(pnlBottom);
    formLayout_->addWidget(barStatus);
}

void TfrmDebugMain::ConnectHandlers() {
    connect(chkEnableMessages, &QCheckBox::toggled, this, [this] { chkEnableMessagesClick(); });
    connect(chkAddToTop, &QCheckBox::toggled, this, [this] { chkAddToTopClick(); });
    connect(chkTimestamps, &QCheckBox::toggled, this, [this] { chkTimestampsClick(); });
    connect(spnDebugLevel, &QSpinBox::valueChanged, this,
            [this](int value) { spnDebugLevelChanging(value); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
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

    for (const crv415::KeptDebugMessage &kept : crv415::TakeKeptDebugMessages()) {
        AddMessageAt(kept.text, kMinLevel, kept.time);
    }
}

void TfrmDebugMain::AddMessage(const QString &text, int32_t level) {
    AddMessageAt(text, level, QTime::currentTime());
}

void TfrmDebugMain::AddMessageAt(const QString &text, int32_t level, const QTime &time) {
    if (level > debugLevel || !messagesEnabled) {
        return;
    }
    ++messageCount;
    const QString line = crv415::FormatDebugLine(messageCount, text, showTimestamps, time,
                                                 crv415::LocaleTimeSeparator(QLocale()));

    // A cursor of its own leaves the user's caret and selection alone; the empty format keeps
    // whatever was typed into the area from styling the line.
    QTextCursor cursor(mmoMessages->document());
    if (mmoMessages->document()->isEmpty()) {
        cursor.insertText(line, QTextCharFormat());
    } else if (newestAtTop) {
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(line, QTextCharFormat());
        cursor.insertBlock();
    } else {
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(line, QTextCharFormat());
    }
    newestLineAtTop_ = newestAtTop;
    ScrollToNewest();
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
    mmoMessages->clear();
    messageCount = 0;
}

bool TfrmDebugMain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == pnlBottom && event->type() == QEvent::Resize) {
        AnchorRightControls();
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDebugMain::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Lines that came while the window was hidden were placed before the area had its size.
    ScrollToNewest();
}

void TfrmDebugMain::AnchorRightControls() {
    const int width = pnlBottom->width();
    btnClear->move(FromRight(kClearLeft, width), btnClear->y());
    lblDebugLevel->move(FromRight(kLevelLabelLeft, width), lblDebugLevel->y());
    spnDebugLevel->move(FromRight(kLevelSpinnerLeft, width), spnDebugLevel->y());
}

void TfrmDebugMain::ScrollToNewest() {
    QScrollBar *bar = mmoMessages->verticalScrollBar();
    bar->setValue(newestLineAtTop_ ? bar->minimum() : bar->maximum());
}

void PostDebugMessage(const QString &text) {
    if (frmDebugMain) {
        frmDebugMain->AddMessage(text, kMinLevel);
    } else {
        crv415::KeepDebugMessage(text, QTime::currentTime());
    }
}
