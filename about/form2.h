// The About box, and the one working piece of the program: starting the
// system's information tool found through the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window_system.h"

class Project1;

class Form2 {
public:
    explicit Form2(Project1& app);

    platform::Window& window() { return *window_; }

    // Starts the System Information tool, or tells the user it cannot.
    void StartSysInfo();

    // Reads a text or number value as text. Registry failures give false and
    // an empty KeyVal; a value of zero bytes throws std::invalid_argument.
    // Other value types leave KeyVal as it was and give true.
    bool GetKeyValue(const std::int32_t& KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                     std::string& KeyVal);

    void cmdOK_Click();
    void cmdSysInfo_Click();

private:
    Project1& app_;
    std::unique_ptr<platform::Window> window_;
};
