#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QStringView>

#include <optional>

namespace crv415 {

// The glyph and advance of each character of one font, each found by shaping the character once,
// and the kerning of each pair of them, found by shaping the pair once, so that a text that changes
// on every mouse move can be placed and drawn without shaping it again. A text is placed only where
// shaping it whole gives the same glyphs at the same places: left-to-right Latin or common
// characters, each one code unit that the font itself has (no fallback font), and no neighbouring
// pair that the font joins into a ligature or moves other than by kerning it.
class CharacterGlyphs {
public:
    explicit CharacterGlyphs(const QFont &font);

    struct PlacedGlyph {
        quint32 index = 0;
        // Where the glyph starts on the baseline, the first at 0.
        qreal start = 0;
        // The columns its pixels can reach, with room for antialiasing and hinting.
        qreal inkLeft = 0;
        qreal inkRight = 0;
    };

    struct Placement {
        QList<PlacedGlyph> glyphs;
        // Where a further character would start.
        qreal width = 0;
    };

    // std::nullopt when the text does not qualify; the caller then shapes it whole.
    std::optional<Placement> Place(QStringView text);

    const QRawFont &RawFont() const { return rawFont_; }

private:
    struct Glyph {
        quint32 index = 0;
        qreal advance = 0;
        QRectF ink;
        bool usable = false;
    };

    struct Pair {
        qreal kerning = 0;
        bool usable = false;
    };

    Glyph Find(char16_t character);
    Pair FindPair(char16_t left, char16_t right);

    QFont font_;
    QRawFont rawFont_;
    QHash<char16_t, Glyph> glyphs_;
    QHash<quint32, Pair> pairs_;
};

} // namespace crv415
