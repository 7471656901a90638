// The name-to-handler table of a window: which names it binds, what a click
// runs, and a handler that destroys the window it runs from.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handlers.h"

namespace {

using platform::Control;
using platform::ControlKind;
using platform::Handlers;

constexpr platform::MenuItem file_items[] = {{"mnExit", "E&xit"}};
constexpr platform::Menu menus[] = {{"mnFile", "&File", file_items}};
constexpr Control controls[] = {
    {.kind = ControlKind::button, .name = "cmdOK", .caption = "OK", .tab_index = 0},
    {.kind = ControlKind::button, .name = "cmdOff", .caption = "Off", .tab_index = 1, .enabled = false},
    {.kind = ControlKind::label, .name = "lblText", .caption = "Text"},
    {.kind = ControlKind::list_box, .name = "lstItems", .tab_index = 2},
};
constexpr platform::Layout layout = {.caption = "Test", .menus = menus, .controls = controls};

TEST(Handlers, OnlyTheLayoutsButtonsAndMenuItemsAreBound)
{
    struct Case {
        std::string_view name;
        bool binds;
    };
    const Case cases[] = {
        {"cmdOK", true},
        {"cmdOff", true},
        {"mnExit", true},
        // No click of these ever comes: each is a mistake of the program.
        {"lblText", false},
        {"lstItems", false},
        {"mnFile", false},
        {"cmdok", false},
        {"cmdOK ", false},
        {"", false},
        {"Command1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        Handlers handlers(layout);
        if (c.binds) {
            EXPECT_NO_THROW(handlers.bind(c.name, [] {}));
            EXPECT_TRUE(handlers.bound(c.name));
        }
        else {
            EXPECT_THROW(handlers.bind(c.name, [] {}), std::invalid_argument);
            EXPECT_FALSE(handlers.bound(c.name));
        }
    }
}

TEST(Handlers, TheErrorNamesTheHandlerAndTheWindow)
{
    Handlers handlers(layout);
    try {
        handlers.bind("cmdCancel", [] {});
        FAIL() << "no error for a button the layout lacks";
    }
    catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("\"cmdCancel\""), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("\"Test\""), std::string::npos) << error.what();
    }
}

TEST(Handlers, AClickRunsWhatItsNameIsBoundToLast)
{
    std::vector<std::string> ran;
    Handlers handlers(layout);
    handlers.bind("cmdOK", [&] { ran.push_back("first"); });
    handlers.bind("mnExit", [&] { ran.push_back("exit"); });
    EXPECT_TRUE(handlers.run("cmdOK"));
    handlers.bind("cmdOK", [&] { ran.push_back("second"); });
    EXPECT_TRUE(handlers.run("cmdOK"));
    EXPECT_TRUE(handlers.run("mnExit"));
    // Known but not bound, bound to nothing, and unknown: nothing runs.
    EXPECT_FALSE(handlers.run("cmdOff"));
    handlers.bind("mnExit", nullptr);
    EXPECT_FALSE(handlers.run("mnExit"));
    EXPECT_FALSE(handlers.run("lblText"));
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "exit"}));
}

// The handler destroys the table that holds it, as a window's OK button
// destroys its window; what it captured is still there while it runs.
TEST(Handlers, AHandlerMayDestroyItsOwnTable)
{
    auto handlers = std::make_unique<Handlers>(layout);
    auto seen = std::make_shared<std::string>("kept");
    std::string after;
    handlers->bind("cmdOK", [&handlers, &after, seen] {
        handlers.reset();
        after = *seen;
    });
    seen.reset();
    EXPECT_TRUE(handlers->run("cmdOK"));
    EXPECT_EQ(handlers, nullptr);
    EXPECT_EQ(after, "kept");
}

TEST(Handlers, ACloseHandlerRunsAsACopy)
{
    int runs = 0;
    platform::Handler close = [&close, &runs] {
        close = nullptr;
        ++runs;
    };
    EXPECT_TRUE(platform::run_handler(close));
    EXPECT_FALSE(platform::run_handler(close));
    EXPECT_EQ(runs, 1);
}

}  // namespace
