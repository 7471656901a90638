/*
 * Drives the main window through the fake platform and checks its layout tables directly. The
 * fixture runs the app and finds its window by caption; its tests then click controls by name and
 * read the recorded messages and windows. The layout tests need no app, as they only walk the
 * arrays in form1_layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/project1.h"
#include "main_window/form1_layout.h"
#include "tests/forms/fakes.h"

namespace {

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.run();
        main = platform.windows.find("Talvane 5.01");
        // A fatal failure here keeps the test body from running with a null window.
        ASSERT_NE(main, nullptr);
    }

    // Declared before the app, so that it exists when the app takes its services and is destroyed
    // after the app.
    fakes::FakePlatform platform;
    Project1 app{platform.services};
    fakes::FakeWindow* main = nullptr;
};

TEST_F(Form1Test, AnsweringButtonsShowTheirFixedMessage)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Command1", "No name has Been Selected."},
        {"Command4", "No one selected to Video Conference with."},
        {"Command10", "Could Not Connect to server."},
    };
    for (auto [button, text] : cases) {
        // Without this the messages of earlier buttons would add up and the count of one would
        // fail.
        platform.windows.messages.clear();
        main->click(button);
        ASSERT_EQ(platform.windows.messages.size(), 1u) << button;
        EXPECT_EQ(platform.windows.messages[0].caption, "Talvane") << button;
        EXPECT_EQ(platform.windows.messages[0].text, text) << button;
    }
}

TEST_F(Form1Test, EveryOtherControlDoesNothing)
{
    const std::set<std::string_view> answering = {"Command1", "Command4", "Command10"};
    for (const auto& control : form1_layout::controls) {
        if (answering.contains(control.name))
            continue;
        EXPECT_FALSE(main->has_handler(control.name)) << control.name;
        // Clicked as well as looked up, so the two checks after the loop cover any effect a click
        // might have.
        main->click(control.name);
    }
    EXPECT_TRUE(platform.windows.messages.empty());
    EXPECT_EQ(platform.windows.windows.size(), 1u);
}

TEST_F(Form1Test, AboutOpensOneBoxAndBringsItForward)
{
    main->click("mn_about");
    // Puts the About box behind, so that the second click has to raise it for the last check to
    // pass.
    main->bring_to_front();
    main->click("mn_about");

    // The main window and one About box; a second box would make it three, even if the first had
    // been destroyed.
    EXPECT_EQ(platform.windows.created, 2);
    ASSERT_EQ(platform.windows.windows.size(), 2u);
    EXPECT_EQ(platform.windows.windows.back()->layout.caption, "About Talvane 5.01");
}

TEST(Form1Layout, TabOrderVisitsEveryFocusableControlOnce)
{
    std::vector<int> indices;
    for (const auto& control : form1_layout::controls)
        indices.push_back(control.tab_index);
    // Once sorted, the indices must read 0, 1, 2 and so on. A duplicate such as 0, 1, 1, 3 fails
    // at position 2, and a control with -1 fails at position 0, so every control in this layout
    // needs an index.
    std::sort(indices.begin(), indices.end());
    for (int i = 0; i < static_cast<int>(indices.size()); ++i)
        EXPECT_EQ(indices[i], i);
}

TEST(Form1Layout, OnlyTheCallEndingButtonsAreDisabled)
{
    std::set<std::string_view> disabled;
    for (const auto& control : form1_layout::controls)
        if (!control.enabled)
            disabled.insert(control.name);
    // Comparing whole sets fails both for a missing name and for an extra one.
    EXPECT_EQ(disabled, (std::set<std::string_view>{"Command2", "Command5", "Command11"}));
}

TEST(Form1Layout, ControlsLieInsideTheClientArea)
{
    for (const auto& control : form1_layout::controls) {
        EXPECT_GE(control.left, 0) << control.name;
        EXPECT_GE(control.top, 0) << control.name;
        // In twips; a control may touch the edge but not cross it.
        EXPECT_LE(control.left + control.width, form1_layout::layout.client_width) << control.name;
        EXPECT_LE(control.top + control.height, form1_layout::layout.client_height) << control.name;
    }
}

// The presets must never reach a real host.
TEST(Form1Layout, ServerPresetsUseReservedExampleDomains)
{
    for (auto host : form1_layout::combo1_items) {
        // The leading dot matters: it keeps out a name that merely ends in the same letters, such
        // as "myexample.com".
        const bool reserved = host.ends_with(".example.net") || host.ends_with(".example.org") ||
                              host.ends_with(".example.com") || host.ends_with(".example");
        EXPECT_TRUE(reserved) << host;
    }
}

}  // namespace
