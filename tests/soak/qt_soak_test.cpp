// The same long use as forms_soak_test.cpp, on the real Qt windows (offscreen)
// driven as a user would, with the real hive reader and file test. Beyond
// what LeakSanitizer sees at exit, no widget may outlive its window: Qt keeps
// every widget reachable, so a widget that is never deleted is no "leak" to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "tests/forms/fakes.h"
#include "tests/soak/soak_support.h"
#include "tests/ui/driver.h"

namespace {

const std::string main_window = "Talvane 5.01";
const std::string about_box = "About Talvane 5.01";
const std::string tool = "/opt/sysinfo/tool";

class QtSoakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        soak::write_file(dir / "hklm.reg", soak::hive_text(tool));
        processes.startable = {tool};
        driver->start();
        ASSERT_EQ(driver->windows(), std::vector<std::string>{main_window});
    }

    // Help, About from the keyboard: menu items are no controls to click.
    void choose_about()
    {
        driver->activate(main_window);
        driver->alt('H');
        driver->type('b');
    }

    soak::TempDir dir;
    platform::posix::HiveRegistry registry{(dir / "hklm.reg").string()};
    fakes::FakeProcesses processes;
    platform::posix::PosixFileTest files;
    std::unique_ptr<ui::Driver> driver = ui::make_driver(registry, processes, files);
};

TEST_F(QtSoakTest, TenThousandAboutBoxesLeaveNoWidgetBehind)
{
    constexpr int cycles = 10'000;
    // The first box builds what Qt keeps for the rest of the run.
    choose_about();
    driver->click(about_box, "cmdOK");
    const auto widgets = QApplication::allWidgets().size();

    for (int i = 0; i < cycles; ++i) {
        choose_about();
        ASSERT_EQ(driver->windows(), (std::vector<std::string>{about_box, main_window})) << "cycle " << i;
        // Every way of closing the box, in turn.
        switch (i % 3) {
        case 0:
            driver->click(about_box, "cmdOK");
            break;
        case 1:
            driver->close(about_box);
            break;
        default:
            driver->press(ui::Key::escape);
            break;
        }
        ASSERT_EQ(driver->windows(), std::vector<std::string>{main_window}) << "cycle " << i;
    }

    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_TRUE(driver->running());
}

TEST_F(QtSoakTest, AThousandClicksOfEveryButtonWithEachMessageDismissed)
{
    constexpr int clicks = 1'000;
    choose_about();

    struct Expected {
        std::string window;
        std::string button;   // or the About item of the Help menu
        std::string message;  // empty: the click shows nothing
    };
    auto press = [this](const Expected& b) {
        if (b.button == "mn_about")
            choose_about();
        else
            driver->click(b.window, b.button);
    };
    const std::vector<Expected> buttons = {
        {main_window, "Command1", "No name has Been Selected."},
        {main_window, "Command2", ""},
        {main_window, "Command3", ""},
        {main_window, "Command4", "No one selected to Video Conference with."},
        {main_window, "Command5", ""},
        {main_window, "Command6", ""},
        {main_window, "Command7", ""},
        {main_window, "Command8", ""},
        {main_window, "Command9", ""},
        {main_window, "Command10", "Could Not Connect to server."},
        {main_window, "Command11", ""},
        {main_window, "mn_about", ""},
        {about_box, "cmdSysInfo", ""},
    };
    // One round first, so that what Qt builds once is not counted.
    for (const auto& b : buttons)
        driver->answering_messages([&] { press(b); });
    const auto widgets = QApplication::allWidgets().size();
    const auto started = processes.started.size();

    for (const auto& b : buttons) {
        for (int i = 0; i < clicks; ++i) {
            const auto messages = driver->answering_messages([&] { press(b); });
            if (b.message.empty()) {
                ASSERT_TRUE(messages.empty()) << b.button << " click " << i;
            }
            else {
                ASSERT_EQ(messages.size(), 1u) << b.button << " click " << i;
                ASSERT_EQ(messages.front().text, b.message) << b.button << " click " << i;
            }
        }
        ASSERT_EQ(QApplication::allWidgets().size(), widgets) << "after the clicks of " << b.button;
    }

    EXPECT_EQ(processes.started.size() - started, static_cast<std::size_t>(clicks));
    EXPECT_EQ(driver->windows().size(), 2u) << "choosing About again must bring the one box forward";
    EXPECT_TRUE(driver->running());
}

}  // namespace
