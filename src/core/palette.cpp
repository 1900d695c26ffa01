/*
 * Fills the shared colour table and moves colours between their packed form and separate red,
 * green and blue bytes.
 */
#include "core/palette.h"

namespace crv415 {

void Palette::SetDefaults(TColor background) {
    // Entry 0 gets no default below, so this is what clears a colour set there earlier.
    entries_.fill(0);
    entries_[1] = clBlue;
    entries_[2] = clRed;
    entries_[3] = clRed;
    entries_[4] = clBlack;
    entries_[5] = clBlack;
    entries_[kBackgroundEntry] = background;
    entries_[7] = clBlack;
    entries_[8] = clBlack;
}

TColor Palette::GetPaletteEntry(int8_t index) const {
    return IsValidIndex(index) ? entries_[static_cast<std::size_t>(index)] : clBlack;
}

bool Palette::GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue, int8_t index) const {
    if (!IsValidIndex(index)) {
        return false;
    }
    const TColor c = entries_[static_cast<std::size_t>(index)];
    red = static_cast<uint8_t>(c & 0xFF);
    green = static_cast<uint8_t>((c >> 8) & 0xFF);
    blue = static_cast<uint8_t>((c >> 16) & 0xFF);
    return true;
}

bool Palette::SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) {
    if (!IsValidIndex(index)) {
        return false;
    }
    // Red 0x11, green 0x22 and blue 0x33 give 0x00332211; widening to TColor first keeps the
    // shifts in unsigned 32-bit arithmetic.
    entries_[static_cast<std::size_t>(index)] =
        TColor{red} | (TColor{green} << 8) | (TColor{blue} << 16);
    return true;
}

} // namespace crv415
