/*
 * Checks the About box in two ways: its layout table for button roles and focus order, and its
 * system information button by a click through the fake platform. The click test fills the
 * registry and the list of startable programs first, then shows the form and looks at what was
 * started.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "about/form2.h"
#include "about/form2_layout.h"
#include "app/project1.h"
#include "tests/forms/fakes.h"

namespace {

TEST(Form2Layout, OkIsTheOnlyDefaultAndCancelButtonAndTakesTheFocusFirst)
{
    const auto& controls = form2_layout::controls;
    // Takes a pointer to a bool member, so one lambda counts both roles.
    auto count = [&](auto member) {
        return std::count_if(std::begin(controls), std::end(controls), [&](const auto& c) { return c.*member; });
    };
    EXPECT_EQ(count(&platform::Control::default_button), 1);
    EXPECT_EQ(count(&platform::Control::cancel_button), 1);

    auto ok = std::find_if(std::begin(controls), std::end(controls), [](const auto& c) { return c.name == "cmdOK"; });
    ASSERT_NE(ok, std::end(controls));
    // With a count of one for each role, this proves that no other control has either.
    EXPECT_TRUE(ok->default_button && ok->cancel_button);
    for (const auto& control : controls) {
        // Controls at -1 never take the focus and would fail the comparison, so they are passed
        // over.
        if (control.name != "cmdOK" && control.tab_index >= 0) {
            EXPECT_GT(control.tab_index, ok->tab_index) << control.name;
        }
    }
}

TEST(Form2Layout, LabelsNeverTakeTheFocus)
{
    for (const auto& control : form2_layout::controls) {
        if (control.kind == platform::ControlKind::label) {
            EXPECT_EQ(control.tab_index, -1) << control.name;
        }
    }
}

TEST(Form2, SystemInfoButtonRunsTheLauncherAndTheBoxStaysOpen)
{
    fakes::FakePlatform platform;
    platform.registry.put_text("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", "C:\\tools\\info.exe");
    // The fake starts only listed paths, so this must match the registry text exactly, without its
    // closing zero.
    platform.processes.startable = {"C:\\tools\\info.exe"};
    Project1 app(platform.services);
    app.show<Form2>();

    platform.windows.find("About Talvane 5.01")->click("cmdSysInfo");

    EXPECT_EQ(platform.processes.started, std::vector<std::string>{"C:\\tools\\info.exe"});
    // The fake drops a destroyed window from its list, so finding it again shows that the click
    // left it open.
    EXPECT_NE(platform.windows.find("About Talvane 5.01"), nullptr);
    EXPECT_EQ(platform.windows.quits, 0);
}

}  // namespace
