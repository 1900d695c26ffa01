#include "ui/characterglyphs.h"

#include <QGlyphRun>
#include <QTextLayout>

namespace crv415 {

namespace {

// A rendered glyph can reach a little past its outline's box: antialiasing, hinting, and the
// rounding of its start to a whole pixel.
constexpr qreal kInkMargin = 2;

// Characters whose shaping alone cannot reorder, join or combine them in a left-to-right line:
// printable, not a mark, Latin or common script, and of a direction that stays in place beside
// left-to-right text.
bool StaysInPlace(QChar character) {
    if (!character.isPrint() || character.isMark() || character.isSurrogate()) {
        return false;
    }
    const QChar::Script script = character.script();
    if (script != QChar::Script_Latin && script != QChar::Script_Common) {
        return false;
    }
    switch (character.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

struct Shaped {
    QList<quint32> glyphs;
    QList<QPointF> positions;
    QRawFont rawFont;
    qreal advance = 0;
};

// The text laid out on one line as the painter would, if it came out as one glyph run.
std::optional<Shaped> ShapeOnOneRun(const QString &text, const QFont &font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1) {
        return std::nullopt;
    }
    Shaped shaped{runs.front().glyphIndexes(), runs.front().positions(), runs.front().rawFont(),
                  line.horizontalAdvance()};
    return shaped;
}

} // namespace

CharacterGlyphs::CharacterGlyphs(const QFont &font) : font_(font) {}

std::optional<CharacterGlyphs::Placement> CharacterGlyphs::Place(QStringView text) {
    Placement placement;
    placement.glyphs.reserve(text.size());
    qreal pen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Glyph glyph = Find(text[i].unicode());
        if (!glyph.usable) {
            return std::nullopt;
        }
        if (i > 0) {
            const Pair pair = FindPair(text[i - 1].unicode(), text[i].unicode());
            if (!pair.usable) {
                return std::nullopt;
            }
            pen += pair.kerning;
        }
        placement.glyphs.append(PlacedGlyph{glyph.index, pen, pen + glyph.ink.left() - kInkMargin,
                                            pen + glyph.ink.right() + kInkMargin});
        pen += glyph.advance;
    }
    placement.width = pen;
    return placement;
}

CharacterGlyphs::Glyph CharacterGlyphs::Find(char16_t character) {
    const auto known = glyphs_.constFind(character);
    if (known != glyphs_.cend()) {
        return *known;
    }
    Glyph glyph;
    if (StaysInPlace(QChar(character))) {
        const std::optional<Shaped> shaped = ShapeOnOneRun(QString(QChar(character)), font_);
        // The first character met fixes the font; a character the font lacks comes from a fallback
        // font, which a glyph run of this font cannot draw.
        if (shaped && shaped->glyphs.size() == 1 && !rawFont_.isValid()) {
            rawFont_ = shaped->rawFont;
        }
        if (shaped && shaped->glyphs.size() == 1 && shaped->rawFont == rawFont_ &&
            shaped->positions.front().x() == 0) {
            const quint32 index = shaped->glyphs.front();
            glyph = Glyph{index, shaped->advance, rawFont_.boundingRect(index), true};
        }
    }
    glyphs_.insert(character, glyph);
    return glyph;
}

CharacterGlyphs::Pair CharacterGlyphs::FindPair(char16_t left, char16_t right) {
    const quint32 key = (quint32(left) << 16) | right;
    const auto known = pairs_.constFind(key);
    if (known != pairs_.cend()) {
        return *known;
    }
    const Glyph first = Find(left);
    const Glyph second = Find(right);
    const std::optional<Shaped> shaped = ShapeOnOneRun(QString(QChar(left)) + QChar(right), font_);
    Pair pair;
    if (shaped && shaped->rawFont == rawFont_ &&
        shaped->glyphs == QList<quint32>{first.index, second.index} &&
        shaped->positions[0] == QPointF(0, shaped->positions[1].y())) {
        pair.kerning = shaped->positions[1].x() - first.advance;
        pair.usable = shaped->advance == first.advance + pair.kerning + second.advance;
    }
    pairs_.insert(key, pair);
    return pair;
}

} // namespace crv415
