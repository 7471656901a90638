/*
 * Drives the application object over fake platform services and checks which windows are left and
 * whether the run has ended. The fixture builds the fakes first and the application over them; the
 * tests then show, unload or click their way through the two forms and read the fake window
 * system's list and counters. Windows are found by caption, so the two caption constants must
 * match what the forms set. The ways of closing are rows of a table that one parameterized test
 * walks step by step.
 */
#include <gtest/gtest.h>

#include "about/form2.h"
#include "app/project1.h"
#include "main_window/form1.h"
#include "tests/forms/fakes.h"

namespace {

constexpr std::string_view main_caption = "Talvane 5.01";
constexpr std::string_view about_caption = "About Talvane 5.01";

class Project1Test : public ::testing::Test {
protected:
    fakes::FakePlatform platform;
    // Must stay below `platform`: members are built in order of declaration and destroyed in
    // reverse, so the services exist before the application and outlive it.
    Project1 app{platform.services};

    fakes::FakeWindow* window(std::string_view caption) { return platform.windows.find(caption); }
};

TEST_F(Project1Test, StartShowsOnlyTheMainWindow)
{
    EXPECT_EQ(app.run(), 0);

    ASSERT_NE(window(main_caption), nullptr);
    EXPECT_EQ(window(main_caption)->shows, 1);
    EXPECT_EQ(platform.windows.windows.size(), 1u);
    EXPECT_EQ(platform.windows.quits, 0);
}

TEST_F(Project1Test, MessagesCarryTheApplicationTitle)
{
    app.show_message("anything");

    ASSERT_EQ(platform.windows.messages.size(), 1u);
    EXPECT_EQ(platform.windows.messages[0], (fakes::FakeWindowSystem::Message{"Talvane", "anything"}));
}

TEST_F(Project1Test, ShowingALoadedWindowBringsTheSameOneToTheFront)
{
    app.show<Form1>();
    app.show<Form2>();
    app.show<Form1>();
    auto* about = app.loaded<Form2>();

    app.show<Form2>();

    EXPECT_EQ(app.loaded<Form2>(), about);
    EXPECT_EQ(platform.windows.created, 2);
    // The last entry in the list is the front window. The third show put Form1 there, so this
    // holds because the fourth moved Form2 past it.
    EXPECT_EQ(platform.windows.windows.back(), window(about_caption));
}

TEST_F(Project1Test, ShowingAfterAnUnloadCreatesTheWindowAfresh)
{
    app.show<Form1>();
    app.show<Form2>();
    app.unload<Form2>();
    EXPECT_EQ(window(about_caption), nullptr);

    app.show<Form2>();

    ASSERT_NE(window(about_caption), nullptr);
    EXPECT_EQ(window(about_caption)->shows, 1);
    // Form1, the first Form2 and its replacement make 3; unloading does not lower the count.
    EXPECT_EQ(platform.windows.created, 3);
}

// Each way of closing, in each order: the run ends exactly when the last window goes.
struct ClosingCase {
    const char* name;
    bool open_about;
    std::vector<std::pair<std::string_view, std::string_view>> steps;  // window caption, control or "close box"
};

void PrintTo(const ClosingCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClosingTest : public Project1Test, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(ClosingTest, RunEndsWithTheLastWindow)
{
    const auto& param = GetParam();
    app.run();
    if (param.open_about)
        window(main_caption)->click("mn_about");

    for (std::size_t i = 0; i < param.steps.size(); ++i) {
        // Checked before each step, so with two windows open the count must still be 0 after the
        // first has closed.
        EXPECT_EQ(platform.windows.quits, 0) << "ended before step " << i;
        auto [caption, action] = param.steps[i];
        auto* target = window(caption);
        ASSERT_NE(target, nullptr) << caption;
        if (action == "close box")
            target->close();
        else
            target->click(action);
        // Looks the caption up again, as `target` may no longer point at a window once the action
        // has closed it.
        EXPECT_EQ(window(caption), nullptr) << caption << " still open after " << action;
    }

    EXPECT_EQ(platform.windows.quits, 1);
    EXPECT_TRUE(platform.windows.windows.empty());
    EXPECT_EQ(app.loaded<Form1>(), nullptr);
    EXPECT_EQ(app.loaded<Form2>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ClosingTest,
    ::testing::Values(
        ClosingCase{"ExitAlone", false, {{main_caption, "mn_exit"}}},
        ClosingCase{"CloseBoxAlone", false, {{main_caption, "close box"}}},
        ClosingCase{"MainFirstThenOk", true, {{main_caption, "mn_exit"}, {about_caption, "cmdOK"}}},
        ClosingCase{"MainFirstThenAboutCloseBox", true, {{main_caption, "close box"}, {about_caption, "close box"}}},
        ClosingCase{"AboutFirstThenMain", true, {{about_caption, "cmdOK"}, {main_caption, "mn_exit"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
