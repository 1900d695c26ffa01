#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace crv415 {

// A colour as the module contract stores it: 0x00BBGGRR, red in the low byte.
using TColor = uint32_t;

inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clRed = 0x000000FF;

// The nine shared colours of host and module. Entry 4 is the host's control
// polygon, 5 its control points, 6 the window background; the rest are free.
class Palette {
public:
    static constexpr int kEntries = 9;
    static constexpr int kPolylineEntry = 4;
    static constexpr int kPointEntry = 5;
    static constexpr int kBackgroundEntry = 6;

    // Every entry 0, then the defaults; entry 6 takes the window background.
    void SetDefaults(TColor background);

    // Only the low 8 bits of an index count; outside 0..8 reads give black.
    TColor GetPaletteEntry(int8_t index) const;
    // Returns false, writing nothing, for an index outside 0..8.
    bool GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue, int8_t index) const;
    // Returns false, changing nothing, for an index outside 0..8.
    bool SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index);

    static bool IsValidIndex(int8_t index) { return index >= 0 && index < kEntries; }

private:
    std::array<TColor, kEntries> entries_{};
};

} // namespace crv415
