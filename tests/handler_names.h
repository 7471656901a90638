// A window system's windows refuse a handler name their layout lacks: the
// same cases for every backend, worked out from the two layouts by hand.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>

#include "about/form2_layout.h"
#include "main_window/form1_layout.h"
#include "platform/window_system.h"

namespace handler_names {

inline void expect_refused_where_the_layout_lacks_them(platform::WindowSystem& windows)
{
    struct Case {
        const platform::Layout* layout;
        const char* name;
        bool binds;
    };
    const Case cases[] = {
        {&form1_layout::layout, "Command1", true}, {&form1_layout::layout, "mn_about", true},
        {&form2_layout::layout, "cmdOK", true},    {&form1_layout::layout, "cmdOK", false},
        {&form1_layout::layout, "mn_help", false}, {&form1_layout::layout, "List1", false},
        {&form2_layout::layout, "Label1", false},  {&form2_layout::layout, "cmdCancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = windows.create_window(*c.layout);
        if (c.binds)
            EXPECT_NO_THROW(window->on_click(c.name, [] {}));
        else
            EXPECT_THROW(window->on_click(c.name, [] {}), std::invalid_argument);
    }
}

}  // namespace handler_names
