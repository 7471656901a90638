/*
 * Keeps at most one instance of each form in forms_, where an empty pointer means not loaded.
 * Showing a form fills its slot on demand; unloading empties it and quits the message loop once
 * both slots are empty.
 */
#include "app/project1.h"

#include "about/form2.h"
#include "main_window/form1.h"

Project1::Project1(platform::Services& services) : services_(services)
{
}

// Defined here because unique_ptr needs the complete form types to delete them, and the header
// only declares them.
Project1::~Project1() = default;

int Project1::run()
{
    show<Form1>();
    return services_.windows.run();
}

void Project1::show_message(std::string_view text)
{
    services_.windows.message_box(title, text);
}

template <class Form>
void Project1::show()
{
    auto& form = std::get<std::unique_ptr<Form>>(forms_);
    if (!form)
        form = std::make_unique<Form>(*this);
    form->window().show();
    form->window().bring_to_front();
}

template <class Form>
void Project1::unload()
{
    std::get<std::unique_ptr<Form>>(forms_).reset();
    // Tested after the reset, so the form just destroyed no longer counts.
    if (!std::get<0>(forms_) && !std::get<1>(forms_))
        services_.windows.quit();
}

template <class Form>
Form* Project1::loaded() const
{
    return std::get<std::unique_ptr<Form>>(forms_).get();
}

// The template bodies are visible only here, so other sources link against these instantiations; a
// new form type needs its own set.
template void Project1::show<Form1>();
template void Project1::show<Form2>();
template void Project1::unload<Form1>();
template void Project1::unload<Form2>();
template Form1* Project1::loaded<Form1>() const;
template Form2* Project1::loaded<Form2>() const;
