// The main window. Nothing in it connects anywhere: three buttons answer
// with fixed messages, three stay disabled, the rest do nothing.
#pragma once

#include <memory>

#include "platform/window_system.h"

class Project1;

class Form1 {
public:
    explicit Form1(Project1& app);

    platform::Window& window() { return *window_; }

    void Command1_Click();
    void Command4_Click();
    void Command10_Click();
    void mn_exit_Click();
    void mn_about_Click();

private:
    Project1& app_;
    std::unique_ptr<platform::Window> window_;
};
