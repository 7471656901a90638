// Long use of the shell and both windows: many About boxes opened and closed,
// and every button clicked many times with each message dismissed. Under the
// sanitizer preset LeakSanitizer checks at exit that nothing was lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "about/form2.h"
#include "app/project1.h"
#include "main_window/form1.h"
#include "tests/forms/fakes.h"

namespace {

// Repeats clicks on the main window and the About box against a fake platform, and checks its
// lists and counters for anything left behind. Each test starts with Form1 shown and its window
// found by caption. One opens and closes the box, one clicks the buttons with the box kept open,
// and one closes the main window first to see when the program quits.
const std::string main_caption = "Talvane 5.01";
const std::string about_caption = "About Talvane 5.01";

// Each test gets a new platform and Project1, so the counts of windows, messages and quits start
// afresh.
class FormsSoakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.show<Form1>();
        main_window = platform.windows.find(main_caption);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use
        // main_window without checking it.
        ASSERT_NE(main_window, nullptr);
    }

    // Looks the box up anew on each call and gives null once it is closed.
    fakes::FakeWindow* about_box() const { return platform.windows.find(about_caption); }

    // Must stay above app, which is built from its services and is destroyed before it.
    fakes::FakePlatform platform;
    Project1 app{platform.services};
    fakes::FakeWindow* main_window = nullptr;
};

TEST_F(FormsSoakTest, TenThousandAboutBoxesLeaveOnlyTheMainWindow)
{
    constexpr int cycles = 10'000;
    for (int i = 0; i < cycles; ++i) {
        main_window->click("mn_about");
        auto* about = about_box();
        ASSERT_NE(about, nullptr) << "cycle " << i;
        // The main window and one box; a box left over from an earlier cycle would make three.
        ASSERT_EQ(platform.windows.windows.size(), 2u) << "cycle " << i;
        // Every way of closing the box, in turn.
        if (i % 2 == 0)
            about->click("cmdOK");
        else
            about->close();
        ASSERT_EQ(about_box(), nullptr) << "cycle " << i;
        // The window being gone is not enough: the program must also have let go of the form.
        ASSERT_EQ(app.loaded<Form2>(), nullptr) << "cycle " << i;
    }
    EXPECT_EQ(platform.windows.windows.size(), 1u);
    // One box per cycle plus the main window, 10,001 in all, so no cycle reused an old box.
    EXPECT_EQ(platform.windows.created, cycles + 1);
    EXPECT_EQ(platform.windows.quits, 0);
    EXPECT_TRUE(platform.windows.messages.empty());
}

TEST_F(FormsSoakTest, AThousandClicksOfEveryButtonGiveTheSameAnswerEachTime)
{
    constexpr int clicks = 1'000;
    const std::string tool = "C:\\Windows\\msinfo32.exe";
    // Lets cmdSysInfo find a tool that the fake can start, so its clicks show no message.
    platform.registry.put_text("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", "PATH", tool);
    platform.processes.startable = {tool};
    // Opened before the loop because cmdSysInfo is on the box, and so that the mn_about row clicks
    // with a box already open.
    main_window->click("mn_about");
    auto* about = about_box();
    ASSERT_NE(about, nullptr);

    struct Expected {
        std::string window;
        std::string button;
        std::string message;  // empty: the click shows nothing
    };
    const std::vector<Expected> buttons = {
        {main_caption, "Command1", "No name has Been Selected."},
        {main_caption, "Command2", ""},
        {main_caption, "Command3", ""},
        {main_caption, "Command4", "No one selected to Video Conference with."},
        {main_caption, "Command5", ""},
        {main_caption, "Command6", ""},
        {main_caption, "Command7", ""},
        {main_caption, "Command8", ""},
        {main_caption, "Command9", ""},
        {main_caption, "Command10", "Could Not Connect to server."},
        {main_caption, "Command11", ""},
        {main_caption, "mn_about", ""},
        {about_caption, "cmdSysInfo", ""},
    };
    for (const auto& b : buttons) {
        auto* window = platform.windows.find(b.window);
        ASSERT_NE(window, nullptr) << b.button;
        for (int i = 0; i < clicks; ++i) {
            // Messages pile up in the list, so each click is judged by how much it grew: by one if
            // a text is expected, otherwise by none.
            const auto messages_before = platform.windows.messages.size();
            window->click(b.button);
            const auto shown = platform.windows.messages.size() - messages_before;
            ASSERT_EQ(shown, b.message.empty() ? 0u : 1u) << b.button << " click " << i;
            if (!b.message.empty()) {
                ASSERT_EQ(platform.windows.messages.back(), (fakes::FakeWindowSystem::Message{"Talvane", b.message}))
                    << b.button << " click " << i;
            }
        }
    }

    // Choosing About again and again brought the one box forward.
    EXPECT_EQ(about_box(), about);
    EXPECT_EQ(platform.windows.windows.size(), 2u);
    // One start for each cmdSysInfo click and none from another button.
    EXPECT_EQ(platform.processes.started, std::vector<std::string>(clicks, tool));
    // Each key opened during the thousand lookups was closed again.
    EXPECT_EQ(platform.registry.open_keys, 0);
    EXPECT_EQ(platform.windows.quits, 0);
}

TEST_F(FormsSoakTest, RunEndsOnceAfterManyAboutBoxesOutliveTheMainWindow)
{
    for (int i = 0; i < 1'000; ++i) {
        main_window->click("mn_about");
        about_box()->click("cmdOK");
    }
    main_window->click("mn_about");
    // Closes the main window while the box is open; main_window is not used after this.
    main_window->click("mn_exit");
    EXPECT_EQ(app.loaded<Form1>(), nullptr);
    ASSERT_NE(about_box(), nullptr);
    // The open box still keeps the program running.
    EXPECT_EQ(platform.windows.quits, 0);

    about_box()->click("cmdOK");
    EXPECT_TRUE(platform.windows.windows.empty());
    // Closing the last window quits exactly once, and the thousand boxes closed earlier added
    // nothing.
    EXPECT_EQ(platform.windows.quits, 1);
}

}  // namespace
