#pragma once

#include "ui/characterglyphs.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace crv415 {

// One panel of the status bar: a line of text, drawn as a label with the same font, colours and
// alignment would draw it. The cursor panel gets a new text on every mouse move, so a new text
// repaints only the part after what it shares with the old one, and a text of plain characters is
// drawn from glyphs placed once per character instead of being shaped again.
class StatusPanel : public QWidget {
public:
    StatusPanel(const QString &text, QWidget *parent);
    ~StatusPanel() override;

    QString text() const { return text_; }
    void setText(const QString &text);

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
    qreal ascent_ = 0;
    qreal descent_ = 0;
    std::unique_ptr<CharacterGlyphs> glyphs_;
    std::optional<CharacterGlyphs::Placement> placement_;
};

} // namespace crv415
