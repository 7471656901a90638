/*
 * Ties the main window to the program: the constructor builds the window from its layout and
 * registers handlers under the control names used there, and each handler passes its work to the
 * Project1 it was given.
 */
#include "main_window/form1.h"

#include "about/form2.h"
#include "app/project1.h"
#include "main_window/form1_layout.h"

Form1::Form1(Project1& app) : app_(app), window_(app.services().windows.create_window(form1_layout::layout))
{
    window_->on_click("Command1", [this] { Command1_Click(); });
    window_->on_click("Command4", [this] { Command4_Click(); });
    window_->on_click("Command10", [this] { Command10_Click(); });
    window_->on_click("mn_exit", [this] { mn_exit_Click(); });
    window_->on_click("mn_about", [this] { mn_about_Click(); });
    // Closing the window takes the same path as the exit item, so both end in the unload.
    window_->on_close([this] { mn_exit_Click(); });
}

void Form1::Command1_Click()
{
    app_.show_message("No name has Been Selected.");
}

void Form1::Command4_Click()
{
    app_.show_message("No one selected to Video Conference with.");
}

void Form1::Command10_Click()
{
    app_.show_message("Could Not Connect to server.");
}

// Destroys this object: nothing may follow the unload.
void Form1::mn_exit_Click()
{
    app_.unload<Form1>();
}

void Form1::mn_about_Click()
{
    app_.show<Form2>();
}
