// The focus order and the first focus of small layouts, written out by hand.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/focus_order.h"

namespace {

using platform::Control;
using platform::ControlKind;

constexpr Control control(int tab_index, bool enabled = true)
{
    return {.kind = ControlKind::button, .name = "c", .tab_index = tab_index, .enabled = enabled};
}

TEST(FocusOrder, ByTabIndexThenTheControlsThatNeverTakeTheFocus)
{
    struct Case {
        const char* what;
        std::vector<Control> controls;
        std::vector<std::size_t> order;
        std::optional<std::size_t> first;
    };
    const Case cases[] = {
        {"by tab index", {control(2), control(0), control(1)}, {1, 2, 0}, 1},
        {"labels last, in the layout's order", {control(-1), control(1), control(-1), control(0)}, {3, 1, 0, 2}, 3},
        {"equal tab indexes in the layout's order", {control(1), control(0), control(1)}, {1, 0, 2}, 1},
        {"tab indexes with gaps", {control(7), control(3), control(12)}, {1, 0, 2}, 1},
        // A disabled control keeps its place in the order but is passed over.
        {"the lowest disabled", {control(1), control(0, false), control(2)}, {1, 0, 2}, 0},
        {"every one disabled", {control(0, false), control(1, false), control(-1)}, {0, 1, 2}, std::nullopt},
        {"none takes the focus", {control(-1), control(-1)}, {0, 1}, std::nullopt},
        {"no controls", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::tab_order(c.controls), c.order);
        EXPECT_EQ(platform::first_focus(c.controls), c.first);
    }
}

}  // namespace
