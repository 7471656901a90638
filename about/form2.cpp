/*
 * Opens the About window and ties its OK button and its close event to one unload, and its System
 * Info button to StartSysInfo.
 */
#include "about/form2.h"

#include "about/form2_layout.h"
#include "app/project1.h"

Form2::Form2(Project1& app) : app_(app), window_(app.services().windows.create_window(form2_layout::layout))
{
    window_->on_click("cmdOK", [this] { cmdOK_Click(); });
    window_->on_click("cmdSysInfo", [this] { cmdSysInfo_Click(); });
    window_->on_close([this] { cmdOK_Click(); });
}

// Destroys this object: nothing may follow the unload.
void Form2::cmdOK_Click()
{
    app_.unload<Form2>();
}

void Form2::cmdSysInfo_Click()
{
    StartSysInfo();
}
