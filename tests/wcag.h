// WCAG 2's contrast ratio, for the tests to measure drawn pixels with a
// formula of their own rather than the program's.
#pragma once

#include <algorithm>
#include <cmath>

namespace wcag {

inline double luminance(int red, int green, int blue)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

struct Colour {
    int red, green, blue;
};

inline double ratio(Colour a, Colour b)
{
    const double la = luminance(a.red, a.green, a.blue), lb = luminance(b.red, b.green, b.blue);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline constexpr double text = 4.5, line = 3.0;

}  // namespace wcag
