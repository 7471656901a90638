// The application: owns the one instance of each window, is the one way of
// telling the user something, and ends the run when no window is left.
#pragma once

#include <memory>
#include <string_view>
#include <tuple>

#include "app/version.h"
#include "platform/platform.h"

class Form1;
class Form2;

class Project1 {
public:
    static constexpr std::string_view title = TALVANE_TITLE;

    explicit Project1(platform::Services& services);
    ~Project1();
    Project1(const Project1&) = delete;
    Project1& operator=(const Project1&) = delete;

    // Shows the main window and runs until the last window is unloaded.
    int run();

    void show_message(std::string_view text);

    // Loads the window if it is not loaded, shows it and brings it to the front.
    template <class Form>
    void show();

    // Destroys the window; ends the run when it was the last one.
    template <class Form>
    void unload();

    template <class Form>
    Form* loaded() const;

    platform::Services& services() { return services_; }

private:
    platform::Services& services_;
    std::tuple<std::unique_ptr<Form1>, std::unique_ptr<Form2>> forms_;
};
