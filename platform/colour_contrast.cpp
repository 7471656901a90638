/*
 * Chooses label and line colours that stand out from a scheme's background. Channels become a
 * relative luminance, two luminances give a WCAG contrast ratio, and that ratio decides between a
 * control's own colour and the scheme's. In high contrast own colours are ignored.
 */
#include "platform/colour_contrast.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace platform {

namespace {

double linear(std::uint8_t channel)
{
    const double c = channel / 255.0;
    // Undoes the sRGB curve, which is linear near black: 128 gives c = 0.502 and a result of about
    // 0.216.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool stands_out(Rgb colour, Rgb background, double minimum)
{
    return contrast_ratio(colour, background) >= minimum;
}

// The first that reaches `minimum`; where none does, the one that comes
// nearest.
Rgb first_seen(std::initializer_list<Rgb> candidates, Rgb background, double minimum)
{
    // The list must not be empty, as its first entry is read even when nothing qualifies. On a tie
    // the earlier candidate stays.
    const Rgb* best = candidates.begin();
    for (const Rgb& candidate : candidates) {
        if (stands_out(candidate, background, minimum))
            return candidate;
        if (contrast_ratio(candidate, background) > contrast_ratio(*best, background))
            best = &candidate;
    }
    return *best;
}

Rgb scheme_colour(LineRole role, const Scheme& scheme)
{
    switch (role) {
    case LineRole::edge_shadow:
        return scheme.shadow;
    case LineRole::edge_highlight:
        return scheme.highlight;
    case LineRole::plain:
        break;
    }
    return scheme.line;
}

}  // namespace

double relative_luminance(Rgb colour)
{
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) + 0.0722 * linear(colour.blue);
}

double contrast_ratio(Rgb a, Rgb b)
{
    const double la = relative_luminance(a), lb = relative_luminance(b);
    // The order of the arguments does not matter. Results run from 1 to 21 (1.05 / 0.05 for white
    // on black), and the 0.05 keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb label_colour(std::optional<Rgb> own, const Scheme& scheme)
{
    if (own && !scheme.high_contrast)
        return first_seen({*own, scheme.text}, scheme.background, text_contrast);
    return scheme.text;
}

std::vector<Rgb> line_colours(std::span<const Line> lines, const Scheme& scheme)
{
    const auto in_edge = [](const Line& line) { return line.role != LineRole::plain; };
    const auto own_seen = [&](const Line& line) {
        return line.colour && stands_out(*line.colour, scheme.background, line_contrast);
    };
    // One visible edge line is enough to keep the own colours of them all, so shadow and highlight
    // stay a matching set.
    const bool edge_kept = !scheme.high_contrast && std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
        return in_edge(line) && own_seen(line);
    });
    const bool scheme_edge_seen = std::any_of(lines.begin(), lines.end(), [&](const Line& line) {
        return in_edge(line) && stands_out(scheme_colour(line.role, scheme), scheme.background, line_contrast);
    });

    // One colour per line, in the order of `lines`.
    std::vector<Rgb> colours;
    colours.reserve(lines.size());
    for (const Line& line : lines) {
        if (in_edge(line)) {
            // When neither set shows, only the shadow line is replaced; the highlight keeps its
            // scheme colour.
            if (edge_kept)
                colours.push_back(line.colour ? *line.colour : scheme_colour(line.role, scheme));
            else if (scheme_edge_seen || line.role != LineRole::edge_shadow)
                colours.push_back(scheme_colour(line.role, scheme));
            else
                colours.push_back(first_seen({scheme.shadow, scheme.text}, scheme.background, line_contrast));
        }
        else if (line.colour && !scheme.high_contrast && own_seen(line)) {
            colours.push_back(*line.colour);
        }
        else {
            colours.push_back(first_seen({scheme.line, scheme.text}, scheme.background, line_contrast));
        }
    }
    return colours;
}

}  // namespace platform
