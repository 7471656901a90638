// The order the focus goes through a layout's controls, and where it starts,
// the same on every window system.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/window_system.h"

namespace platform {

// Indexes into `controls`: those with a tab index by it, equal ones in the
// layout's order, then those that never take the focus, in the layout's order.
std::vector<std::size_t> tab_order(std::span<const Control> controls);

// The enabled control with the lowest tab index, which gets the focus when
// its window is first shown; none where no enabled control takes the focus.
std::optional<std::size_t> first_focus(std::span<const Control> controls);

}  // namespace platform
