// What a user sees and does, checked on the real windows of a backend
// through its driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "about/form2_layout.h"
#include "main_window/form1_layout.h"
#include "tests/forms/fakes.h"
#include "tests/ui/driver.h"

namespace {

using platform::ControlKind;
using testing::ElementsAre;
using testing::IsEmpty;
using ui::Key;
using ui::Message;

// The driver knows windows by their titles and lists them from front to back. A message on screen
// is in that list too, under `title`.
constexpr const char* main_window = "Talvane 5.01";
constexpr const char* about_box = "About Talvane 5.01";
constexpr const char* title = "Talvane";
constexpr const char* unavailable = "System Information Is Unavailable At This Time";
constexpr const char* msinfo_key = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";

// Twips to device-independent pixels, for the tables' round numbers.
int px(int twips)
{
    // An inch has 1440 twips and 96 device-independent pixels, which gives 15 twips to a pixel:
    // 120 twips are 8 pixels. A remainder would be cut off.
    return twips / 15;
}

class Behaviour : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test runs a program of its own, started afresh, so focus, selection and open
        // windows never carry over from another test.
        driver = ui::make_driver(registry, processes, files);
        driver->start();
    }

    void open_about()
    {
        // Keys go to the active window, so the main window has to be in front when this is called.
        driver->alt('H');
        driver->type('b');
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_THAT(driver->windows(), ElementsAre(about_box, main_window));
    }

    // Messages that `action` brings up.
    std::vector<std::string> texts_of(const std::function<void()>& action)
    {
        std::vector<std::string> texts;
        // The caption is checked here for all callers, so the tests compare texts alone. An empty
        // result means that the action brought up no message.
        for (const Message& message : driver->answering_messages(action)) {
            EXPECT_EQ(message.caption, title) << message.text;
            texts.push_back(message.text);
        }
        return texts;
    }

    void tab(int times)
    {
        for (int i = 0; i < times; ++i)
            driver->press(Key::tab);
    }

    fakes::FakeRegistry registry;
    fakes::FakeProcesses processes;
    fakes::FakeFiles files;
    // Declared last and so destroyed first, while the fakes it was given still exist.
    std::unique_ptr<ui::Driver> driver;
};

// --- Layouts ---------------------------------------------------------------

struct LayoutCase {
    const char* window;
    // Also tells the test which window it is about: the address is compared with that of the About
    // box's table.
    const platform::Layout* layout;
};

// Makes a failure name the window instead of printing the bytes of two pointers.
void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.window;
}

class Layout : public Behaviour, public testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, EveryControlIsWhereItsTableSays)
{
    // The main window is there from the start, but the About box has no controls to ask for until
    // it is opened.
    if (GetParam().layout == &form2_layout::layout)
        open_about();
    for (const platform::Control& expected : GetParam().layout->controls) {
        SCOPED_TRACE(std::string(expected.name));
        const auto view = driver->control(GetParam().window, expected.name);
        // Ends the test at the first control that is missing, because the lines below read through
        // the optional.
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->kind, expected.kind);
        EXPECT_EQ(view->enabled, expected.enabled);
        // Position and size are converted one by one, each from its own number in the table.
        EXPECT_EQ(view->rect, (ui::Rect{px(expected.left), px(expected.top), px(expected.width), px(expected.height)}));
        EXPECT_EQ(view->items, std::vector<std::string>(expected.items.begin(), expected.items.end()));
        // A list box shows no selection when it opens.
        if (expected.kind != ControlKind::list_box) {
            // For the other kinds the text on screen is the caption of the table, also where that
            // is empty.
            EXPECT_EQ(view->text, expected.caption);
        }
        else {
            EXPECT_EQ(view->text, "");
        }
    }
}

// The names are chosen by position, so the main window has to stay first in the list.
INSTANTIATE_TEST_SUITE_P(Windows, Layout,
                         testing::Values(LayoutCase{main_window, &form1_layout::layout},
                                         LayoutCase{about_box, &form2_layout::layout}),
                         [](const auto& info) { return info.index == 0 ? "MainWindow" : "AboutBox"; });

TEST_F(Behaviour, ClientAreasAndKeyPlacesInPixels)
{
    // These numbers are written out and not taken from the tables. A wrong table would agree with
    // itself in the test above, but not with these.
    EXPECT_EQ(driver->client_area(main_window).width, 505);
    EXPECT_EQ(driver->client_area(main_window).height, 335);
    EXPECT_EQ(driver->control(main_window, "List1")->rect, (ui::Rect{8, 8, 161, 225}));
    EXPECT_EQ(driver->control(main_window, "Command11")->rect, (ui::Rect{432, 280, 65, 25}));

    open_about();
    EXPECT_EQ(driver->client_area(about_box).width, 382);
    EXPECT_EQ(driver->client_area(about_box).height, 237);
    // The picture box fits its 32 x 32 picture inside a 2-pixel border.
    EXPECT_EQ(driver->control(about_box, "picIcon")->rect, (ui::Rect{16, 16, 36, 36}));
    EXPECT_EQ(driver->control(about_box, "cmdOK")->rect, (ui::Rect{283, 175, 84, 23}));
}

TEST_F(Behaviour, NamesThatNoLayoutHasAreNotControls)
{
    // A name that is not known gives an empty optional. A menu is no control either, although it
    // has a name.
    EXPECT_FALSE(driver->control(main_window, "Command12").has_value());
    EXPECT_FALSE(driver->control(main_window, "mn_file").has_value());
}

TEST_F(Behaviour, MenuBarCaptions)
{
    const auto menus = driver->menu_bar(main_window);
    // The lines below index both menus, so a wrong number of them has to end the test here.
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[0].caption, "&File");
    EXPECT_THAT(menus[0].items, ElementsAre("E&xit"));
    EXPECT_EQ(menus[1].caption, "&Help");
    EXPECT_THAT(menus[1].items, ElementsAre("A&bout"));

    open_about();
    EXPECT_THAT(driver->menu_bar(about_box), IsEmpty());
}

// --- Focus -----------------------------------------------------------------

// Disabled buttons are passed over; "Listen" comes before "Speak" although it
// stands right of it.
const std::vector<std::string> main_tab_order = {"List1",    "Command1", "Command3", "Picture1", "Command4", "Command6",
                                                 "Command7", "Command8", "Command9", "Combo1",   "Command10"};
const std::vector<std::string> about_tab_order = {"cmdOK", "picIcon", "cmdSysInfo"};

TEST_F(Behaviour, TabAndShiftTabFollowTheTabIndexInTheMainWindow)
{
    EXPECT_EQ(driver->focus(main_window), "List1");
    // The list is a ring of 11 and the focus starts at entry 0. Tab 1 leads to entry 1,
    // "Command1", and Tab 11 to 11 % 11 = 0, back on "List1".
    for (std::size_t step = 1; step <= main_tab_order.size(); ++step) {
        driver->press(Key::tab);
        EXPECT_EQ(driver->focus(main_window), main_tab_order[step % main_tab_order.size()]) << "after Tab " << step;
    }
    for (std::size_t step = 1; step <= main_tab_order.size(); ++step) {
        driver->press(Key::shift_tab);
        // Counts backwards from "List1": step 1 gives 10, "Command10", and step 11 gives 0 again.
        const std::size_t back = (main_tab_order.size() - step) % main_tab_order.size();
        EXPECT_EQ(driver->focus(main_window), main_tab_order[back]) << "after Shift+Tab " << step;
    }
}

TEST_F(Behaviour, TabAndShiftTabFollowTheTabIndexInTheAboutBox)
{
    open_about();
    EXPECT_EQ(driver->focus(about_box), "cmdOK");
    // Three Tabs go once round and end on "cmdOK".
    for (std::size_t step = 1; step <= about_tab_order.size(); ++step) {
        driver->press(Key::tab);
        EXPECT_EQ(driver->focus(about_box), about_tab_order[step % about_tab_order.size()]);
    }
    // From the first control Shift+Tab wraps to the last.
    driver->press(Key::shift_tab);
    EXPECT_EQ(driver->focus(about_box), "cmdSysInfo");
}

TEST_F(Behaviour, ClickingADisabledButtonLeavesTheFocusWhereItWas)
{
    // Moves the focus off its starting place, so that a click which reset it to "List1" would be
    // noticed as well.
    driver->press(Key::tab);
    for (const char* name : {"Command2", "Command5", "Command11"}) {
        driver->click(main_window, name);
        EXPECT_EQ(driver->focus(main_window), "Command1") << name;
    }
}

// --- Keys ------------------------------------------------------------------

struct KeyCase {
    const char* name;
    bool about;  // in the About box, else in the main window
    // This is an index into the tab order of the window: 4 in the main window is "Command4", and 2
    // in the About box is "cmdSysInfo".
    int tabs;    // Tab presses after opening, to move the focus
    Key key;
    std::vector<std::string> messages;
    // Has no effect on a case of the main window.
    bool about_stays;  // the About box is still open afterwards
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

// One body serves both windows; the case says which one is open and where the focus stands.
class Keys : public Behaviour, public testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, PressTheRightButton)
{
    const KeyCase& c = GetParam();
    if (c.about)
        open_about();
    // The count starts from the control that has the focus when the window opens, "List1" or
    // "cmdOK".
    tab(c.tabs);
    // The whole list is compared, so an empty one in the case demands that no message appears.
    EXPECT_EQ(texts_of([&] { driver->press(c.key); }), c.messages);
    EXPECT_TRUE(driver->running());
    // The About box is expected in front only if the case opened it and the key leaves it open. In
    // every other case the main window must be alone.
    const std::vector<std::string> expected = c.about && c.about_stays
                                                  ? std::vector<std::string>{about_box, main_window}
                                                  : std::vector<std::string>{main_window};
    EXPECT_EQ(driver->windows(), expected);
}

// The registry is empty in all of these, so System Info can answer only with its message. Enter on
// that button presses the button itself and not the default one, which is why the box stays.
// Escape closes the box wherever the focus is.
INSTANTIATE_TEST_SUITE_P(
    Windows, Keys,
    testing::Values(
        KeyCase{"EnterOnDial", false, 1, Key::enter, {"No name has Been Selected."}, false},
        KeyCase{"SpaceOnDial", false, 1, Key::space, {"No name has Been Selected."}, false},
        KeyCase{"EnterOnConferenceConnect", false, 4, Key::enter, {"No one selected to Video Conference with."}, false},
        KeyCase{"SpaceOnServerConnect", false, 10, Key::space, {"Could Not Connect to server."}, false},
        // The main window has no default and no cancel button.
        KeyCase{"EnterOnTheList", false, 0, Key::enter, {}, false},
        KeyCase{"EnterOnThePicture", false, 3, Key::enter, {}, false},
        KeyCase{"EscapeInTheMainWindow", false, 1, Key::escape, {}, false},
        KeyCase{"EnterOnOk", true, 0, Key::enter, {}, false}, KeyCase{"SpaceOnOk", true, 0, Key::space, {}, false},
        KeyCase{"EscapeOnOk", true, 0, Key::escape, {}, false},
        // Enter on a control that is no button presses the default button.
        KeyCase{"EnterOnThePictureOfTheAboutBox", true, 1, Key::enter, {}, false},
        KeyCase{"EnterOnSystemInfo", true, 2, Key::enter, {unavailable}, true},
        KeyCase{"SpaceOnSystemInfo", true, 2, Key::space, {unavailable}, true},
        KeyCase{"EscapeOnSystemInfo", true, 2, Key::escape, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Behaviour, AltFThenXExits)
{
    driver->alt('F');
    driver->type('x');
    // Exit ends the run and does not just close the window.
    EXPECT_FALSE(driver->running());
    EXPECT_THAT(driver->windows(), IsEmpty());
}

TEST_F(Behaviour, XWithoutTheFileMenuDoesNothing)
{
    // The letter goes to the list, which has the focus. It means Exit only while the File menu is
    // open.
    driver->type('x');
    EXPECT_TRUE(driver->running());
    EXPECT_THAT(driver->windows(), ElementsAre(main_window));
}

TEST_F(Behaviour, AltHThenBOpensTheAboutBoxWithOkFocused)
{
    driver->alt('H');
    driver->type('b');
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
    // The focus has to be on OK for Enter and Space to close a box that was just opened.
    EXPECT_EQ(driver->focus(about_box), "cmdOK");
}

TEST_F(Behaviour, AltSPressesSystemInfo)
{
    // The fake starts only what is listed as startable, so the path has to be given twice: once
    // for the program to find and once for the start to succeed.
    registry.put_text(msinfo_key, "PATH", "C:\\Tools\\MSINFO32.EXE");
    processes.startable = {"C:\\Tools\\MSINFO32.EXE"};
    open_about();
    EXPECT_THAT(texts_of([&] { driver->alt('S'); }), IsEmpty());
    EXPECT_THAT(processes.started, ElementsAre("C:\\Tools\\MSINFO32.EXE"));
    // Starting the tool does not close the box or send it behind the main window.
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

TEST_F(Behaviour, AltSDoesNothingInTheMainWindow)
{
    // The About box is not open here, so its Alt+S must not be answered by anything else.
    EXPECT_THAT(texts_of([&] { driver->alt('S'); }), IsEmpty());
    EXPECT_THAT(driver->windows(), ElementsAre(main_window));
}

// --- Buttons ---------------------------------------------------------------

struct ClickCase {
    const char* control;
    // Empty for a control whose click must show nothing.
    std::vector<std::string> messages;
};

void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.control;
}

class Clicks : public Behaviour, public testing::WithParamInterface<ClickCase> {};

TEST_P(Clicks, AnswerOrDoNothing)
{
    // The click goes to the control by name, wherever the focus is.
    EXPECT_EQ(texts_of([&] { driver->click(main_window, GetParam().control); }), GetParam().messages);
    EXPECT_TRUE(driver->running());
    // A click must neither close the window nor open another one.
    EXPECT_THAT(driver->windows(), ElementsAre(main_window));
}

// The control's name becomes the name of the test, so a control can be listed only once. The
// picture and the list are no buttons, but a click on them has to stay without an answer too.
INSTANTIATE_TEST_SUITE_P(MainWindow, Clicks,
                         testing::Values(ClickCase{"Command1", {"No name has Been Selected."}},
                                         ClickCase{"Command4", {"No one selected to Video Conference with."}},
                                         ClickCase{"Command10", {"Could Not Connect to server."}},
                                         // Disabled: no click reaches them.
                                         ClickCase{"Command2", {}}, ClickCase{"Command5", {}},
                                         ClickCase{"Command11", {}},
                                         // Enabled, without an answer.
                                         ClickCase{"Command3", {}}, ClickCase{"Command6", {}},
                                         ClickCase{"Command7", {}}, ClickCase{"Command8", {}},
                                         ClickCase{"Command9", {}}, ClickCase{"Picture1", {}}, ClickCase{"List1", {}}),
                         [](const auto& info) { return std::string(info.param.control); });

TEST_F(Behaviour, DialAnswersTheSameWithTheListItemSelected)
{
    // The list has the focus from the start, so Down selects its item without any Tab.
    driver->press(Key::down);
    // Without this the test could pass with nothing selected, which the click cases already cover.
    ASSERT_EQ(driver->control(main_window, "List1")->text, "Error. Not connected.");
    EXPECT_THAT(texts_of([&] { driver->click(main_window, "Command1"); }), ElementsAre("No name has Been Selected."));
    EXPECT_THAT(texts_of([&] { driver->click(main_window, "Command4"); }),
                ElementsAre("No one selected to Video Conference with."));
}

TEST_F(Behaviour, ServerConnectAnswersTheSameWhateverTheServerBoxHolds)
{
    // Entry 9 of the tab order is "Combo1".
    tab(9);
    ASSERT_EQ(driver->focus(main_window), "Combo1");
    // Picks a preset from the keyboard without opening the list.
    driver->press(Key::down);
    ASSERT_EQ(driver->control(main_window, "Combo1")->text, "conference1.example.net");
    EXPECT_THAT(texts_of([&] { driver->click(main_window, "Command10"); }),
                ElementsAre("Could Not Connect to server."));

    // The click moved the focus to Connect; tabbing back into the box
    // selects its text, so typing replaces it.
    driver->press(Key::shift_tab);
    // "Combo1" is the entry just before "Command10", so one step back is enough.
    ASSERT_EQ(driver->focus(main_window), "Combo1");
    for (char letter : std::string("lan"))
        driver->type(letter);
    // Exactly "lan", with nothing left of the preset: this shows that the typing replaced the text
    // and did not add to it.
    ASSERT_EQ(driver->control(main_window, "Combo1")->text, "lan");
    EXPECT_THAT(texts_of([&] { driver->click(main_window, "Command10"); }),
                ElementsAre("Could Not Connect to server."));
    // Typing never adds to the presets.
    EXPECT_EQ(driver->control(main_window, "Combo1")->items.size(), 2u);
}

TEST_F(Behaviour, SystemInfoStartsTheToolAndTheBoxStays)
{
    registry.put_text(msinfo_key, "PATH", "C:\\Tools\\MSINFO32.EXE");
    processes.startable = {"C:\\Tools\\MSINFO32.EXE"};
    open_about();
    EXPECT_THAT(texts_of([&] { driver->click(about_box, "cmdSysInfo"); }), IsEmpty());
    EXPECT_THAT(processes.started, ElementsAre("C:\\Tools\\MSINFO32.EXE"));
    // A second click starts the tool again. The program does not remember that it has done so, and
    // the count goes from 1 to 2.
    EXPECT_THAT(texts_of([&] { driver->click(about_box, "cmdSysInfo"); }), IsEmpty());
    EXPECT_EQ(processes.started.size(), 2u);
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

TEST_F(Behaviour, SystemInfoWithoutTheToolSaysSo)
{
    open_about();
    // Nothing was put into the registry, so there is no place to take a tool from.
    EXPECT_THAT(texts_of([&] { driver->click(about_box, "cmdSysInfo"); }), ElementsAre(unavailable));
    // Not even an attempt with an empty or guessed path may count as a start.
    EXPECT_THAT(processes.started, IsEmpty());
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

// --- Modality ----------------------------------------------------------------

TEST_F(Behaviour, NoInputReachesTheMainWindowWhileAMessageIsUp)
{
    std::vector<std::string> while_up;
    bool still_running = false;
    // The second function runs while the message is up, before it is dismissed. Each input in it
    // would leave a trace if it got through: the two clicks a further message, the close box and
    // File, Exit an ended run, and Help, About a second window.
    const auto messages = driver->answering_messages([&] { driver->click(main_window, "Command1"); },
                                                     [&] {
                                                         // Taken before the inputs, so it shows that the
                                                         // message was really up when they came.
                                                         while_up = driver->windows();
                                                         driver->click(main_window, "Command4");
                                                         driver->click(main_window, "Command10");
                                                         driver->close(main_window);
                                                         driver->alt('F');
                                                         driver->type('x');
                                                         driver->alt('H');
                                                         driver->type('b');
                                                         still_running = driver->running();
                                                     });
    // One message in all means that neither of the two other buttons was pressed, not even after
    // the first message was dismissed.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "No name has Been Selected.");
    ASSERT_FALSE(while_up.empty());
    EXPECT_EQ(while_up.front(), title);
    EXPECT_TRUE(still_running);
    EXPECT_TRUE(driver->running());
    // Nothing was kept back to be done later: the window is still there and no About box has
    // opened.
    EXPECT_THAT(driver->windows(), ElementsAre(main_window));
}

// The close box of a window that a message blocks: the box stays up, the
// window stays, and what the user had chosen in it is still there.
TEST_F(Behaviour, TheCloseBoxDoesNothingWhileAMessageIsUp)
{
    // The selected item is the mark of this very window. One that was closed and built again would
    // show no selection.
    driver->press(Key::down);
    ASSERT_EQ(driver->control(main_window, "List1")->text, "Error. Not connected.");
    std::vector<std::string> while_up;
    const auto messages = driver->answering_messages([&] { driver->click(main_window, "Command1"); },
                                                     [&] {
                                                         driver->close(main_window);
                                                         // Taken after the attempt to close, so the list
                                                         // shows what the attempt did.
                                                         while_up = driver->windows();
                                                     });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "No name has Been Selected.");
    EXPECT_THAT(while_up, ElementsAre(title, main_window));
    EXPECT_TRUE(driver->running());
    EXPECT_THAT(driver->windows(), ElementsAre(main_window));
    // Read again after the message is gone, when a close that was only put off would have
    // happened.
    EXPECT_EQ(driver->control(main_window, "List1")->text, "Error. Not connected.");
}

// The same with the About box's message: neither window it blocks goes.
TEST_F(Behaviour, NeitherWindowClosesWhileTheAboutBoxMessageIsUp)
{
    open_about();
    std::vector<std::string> while_up;
    // The registry is empty, so the button is sure to bring up a message.
    const auto messages = driver->answering_messages([&] { driver->click(about_box, "cmdSysInfo"); },
                                                     [&] {
                                                         // Both are tried under one message. The main window
                                                         // did not cause it and must be blocked all the same.
                                                         driver->close(main_window);
                                                         driver->close(about_box);
                                                         while_up = driver->windows();
                                                     });
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, unavailable);
    // The message is in front of the box that raised it, and the main window is last.
    EXPECT_THAT(while_up, ElementsAre(title, about_box, main_window));
    EXPECT_TRUE(driver->running());
    // Neither close was merely delayed until the message had been dismissed.
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

TEST_F(Behaviour, TheAboutBoxIsModelessAndTheMainWindowStaysUsable)
{
    open_about();
    // The main window answers although the About box is open.
    EXPECT_THAT(texts_of([&] { driver->click(main_window, "Command1"); }), ElementsAre("No name has Been Selected."));
    // The order is left open, because a click in the main window may bring that window to the
    // front.
    EXPECT_THAT(driver->windows(), testing::UnorderedElementsAre(about_box, main_window));
}

// --- Windows coming and going --------------------------------------------------

TEST_F(Behaviour, AboutChosenTwiceGivesOneBoxBroughtToTheFront)
{
    // A driver that gives a reason cannot show what this test is about. It is asked before any
    // window is opened, and an empty text means go on.
    if (const std::string reason = driver->no_activation_by_the_program(); !reason.empty())
        GTEST_SKIP() << reason;
    open_about();
    driver->activate(main_window);
    // The main window has to be in front here. Otherwise the last check would hold without the box
    // having moved.
    ASSERT_THAT(driver->windows(), ElementsAre(main_window, about_box));
    driver->alt('H');
    driver->type('b');
    // The list has exactly two entries, so a second box would fail the test as much as one left
    // behind.
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
}

// The box has no minimise button, but the window manager may minimise it;
// it has no task-bar entry to bring it back by.
TEST_F(Behaviour, AboutChosenWhileTheBoxIsMinimisedBringsThatBoxBack)
{
    // Wayland also tells a client nothing of its minimised state, and gives it no way out of it.
    if (const std::string reason = driver->no_activation_by_the_program(); !reason.empty())
        GTEST_SKIP() << reason;
    open_about();
    driver->minimise(about_box);
    // If the box did not really go down, the checks below would prove nothing.
    ASSERT_TRUE(driver->minimised(about_box));
    // Alt+H has to reach the main window, so that one is made active first.
    driver->activate(main_window);
    driver->alt('H');
    driver->type('b');
    EXPECT_FALSE(driver->minimised(about_box));
    EXPECT_THAT(driver->windows(), ElementsAre(about_box, main_window));
    // Keys reach it: it is the active window.
    driver->press(Key::escape);
    // Escape closed the box and left the main window alone, so the key went where it should.
    EXPECT_THAT(driver->windows(), ElementsAre(main_window));
}

TEST_F(Behaviour, TheAboutBoxIsCreatedAfreshEachTime)
{
    open_about();
    tab(2);
    driver->click(about_box, "cmdOK");
    ASSERT_THAT(driver->windows(), ElementsAre(main_window));
    open_about();
    EXPECT_EQ(driver->focus(about_box), "cmdOK");
}

TEST_F(Behaviour, TheCloseBoxOfTheMainWindowEndsTheRunAsExitDoes)
{
    // The outcome has to be that of File, Exit: the run is over and no window is left.
    driver->close(main_window);
    EXPECT_FALSE(driver->running());
    EXPECT_THAT(driver->windows(), IsEmpty());
}

struct AboutClosing {
    const char* name;
    // Takes the driver as an argument because the table is built before any test, and so before
    // any driver, exists.
    std::function<void(ui::Driver&)> close;
};

void PrintTo(const AboutClosing& c, std::ostream* os)
{
    *os << c.name;
}

class AboutOutlivesTheMainWindow : public Behaviour, public testing::WithParamInterface<AboutClosing> {};

TEST_P(AboutOutlivesTheMainWindow, AndTheRunEndsWithIt)
{
    open_about();
    // With the About box still open, closing the main window does not end the run.
    driver->close(main_window);
    EXPECT_TRUE(driver->running());
    ASSERT_THAT(driver->windows(), ElementsAre(about_box));
    // Enter and Escape are sent without activating the box first, so it must have become the
    // active window when the main one went.
    GetParam().close(*driver);
    // The run lasts as long as a window is open, and this was the last one.
    EXPECT_FALSE(driver->running());
    EXPECT_THAT(driver->windows(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutOutlivesTheMainWindow,
                         testing::Values(AboutClosing{"Ok", [](ui::Driver& d) { d.click(about_box, "cmdOK"); }},
                                         AboutClosing{"Enter", [](ui::Driver& d) { d.press(Key::enter); }},
                                         AboutClosing{"Escape", [](ui::Driver& d) { d.press(Key::escape); }},
                                         AboutClosing{"CloseBox", [](ui::Driver& d) { d.close(about_box); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Behaviour, ClosingTheAboutBoxLeavesTheMainWindowRunning)
{
    open_about();
    // The opposite order to the test above: here a window remains, so the run goes on.
    driver->close(about_box);
    EXPECT_TRUE(driver->running());
    EXPECT_THAT(driver->windows(), ElementsAre(main_window));
}

}  // namespace
