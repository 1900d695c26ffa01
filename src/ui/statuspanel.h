#pragma once

#include "ui/characterglyphs.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace crv415 {

// One panel of the status bar: a line of text, drawn as a label with the same font, colours and
// alignment would draw it. A panel whose text changes on every mouse move draws a text of plain
// characters from glyphs placed once per character, instead of shaping it again, and repaints
// only the part after what the new text shares with the old one.
class StatusPanel : public QWidget {
public:
    StatusPanel(const QString &text, QWidget *parent);
    ~StatusPanel() override;

    QString text() const { return text_; }
    void setText(const QString &text);

    // For a panel whose text changes on every mouse move. Placing glyphs costs a shaping of
    // each new character and pair once, which a panel that changes seldom need not pay; its
    // texts are shaped whole, as a label shapes them.
    void SetChangesOften();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Whether the text is drawn from its placed glyphs rather than shaped whole.
    bool Placed() const;
    void TakeFont();
    void Place();

    QString text_;
    bool changesOften_ = false;
    qreal ascent_ = 0;
    qreal descent_ = 0;
    int lineHeight_ = 0;
    mutable int textWidth_ = -1;
    // Made on the first placement after each change of font.
    std::unique_ptr<CharacterGlyphs> glyphs_;
    std::optional<CharacterGlyphs::Placement> placement_;
};

} // namespace crv415
