#include "platform/focus_order.h"

#include <algorithm>
#include <numeric>

namespace platform {

std::vector<std::size_t> tab_order(std::span<const Control> controls)
{
    std::vector<std::size_t> order(controls.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [controls](std::size_t a, std::size_t b) {
        const bool a_tabs = controls[a].tab_index >= 0, b_tabs = controls[b].tab_index >= 0;
        if (a_tabs != b_tabs)
            return a_tabs;
        return a_tabs && controls[a].tab_index < controls[b].tab_index;
    });
    return order;
}

std::optional<std::size_t> first_focus(std::span<const Control> controls)
{
    for (std::size_t i : tab_order(controls)) {
        if (controls[i].tab_index < 0)
            break;
        if (controls[i].enabled)
            return i;
    }
    return std::nullopt;
}

}  // namespace platform
