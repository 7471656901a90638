// The rules the program's pictures keep, which both icon converters check: 32 x 32 pixels, at most 16 colours,
// each one of the classic 16-colour palette, the only one every display shows as drawn.
#pragma once

#include <cstdint>

namespace icon_rules {

constexpr int side = 32;
constexpr int max_colours = 16;

// 0xRRGGBB.
constexpr std::uint32_t classic_palette[] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

constexpr bool in_classic_palette(std::uint32_t rgb)
{
    for (std::uint32_t entry : classic_palette) {
        if (entry == (rgb & 0xFFFFFF))
            return true;
    }
    return false;
}

}  // namespace icon_rules
