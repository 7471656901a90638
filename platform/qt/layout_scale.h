// Turns Qt's own high-DPI scaling off, where scale_in_layout says so, for the
// QApplication made while this lives, without leaving it in the environment
// of the programs started from this one.
#pragma once

#include <cstdlib>

#include "platform/qt/platform_choice.h"

namespace platform::qt {

class LayoutScale {
public:
    LayoutScale() : set_(scale_in_layout(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), scaling_set()))
    {
        if (set_)
            setenv(variable, "0", 1);
    }
    LayoutScale(const LayoutScale&) = delete;
    LayoutScale& operator=(const LayoutScale&) = delete;

    // Once the QApplication is made: Qt reads the variable only then.
    void application_made()
    {
        if (set_)
            unsetenv(variable);
        set_ = false;
    }

private:
    static constexpr const char* variable = "QT_ENABLE_HIGHDPI_SCALING";

    static bool scaling_set()
    {
        for (const char* name : {variable, "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                 "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI"})
            if (std::getenv(name))
                return true;
        return false;
    }

    bool set_;
};

}  // namespace platform::qt
