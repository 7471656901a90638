// Turns Qt's own high-DPI scaling off, where scale_in_layout says so, for the
// QApplication made while this lives, without leaving it in the environment
// of the programs started from this one. A factor the user gives Qt that it
// cannot scale to whole pixels is taken into the layout instead
// (layout_dpi_for_factor): Qt is then given the DPI it makes, and the
// user's factor only once it is made.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/qt/platform_choice.h"
#include "platform/qt/x11.h"

namespace platform::qt {

class LayoutScale {
public:
    LayoutScale()
    {
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        const char* display = std::getenv("DISPLAY");
        if (!scale_in_layout(platform, display, scaling_set(false)))
            return;
        if (const char* factor = std::getenv(factor_variable)) {
            const int dpi = layout_dpi_for_factor(factor, base_dpi(platform, display));
            if (dpi == 0)
                return;  // Qt's
            factor_ = factor;
            unsetenv(factor_variable);
            font_dpi_ = get(font_dpi_variable);
            setenv(font_dpi_variable, std::to_string(dpi).c_str(), 1);
        }
        set_ = true;
        setenv(variable, "0", 1);
    }
    LayoutScale(const LayoutScale&) = delete;
    LayoutScale& operator=(const LayoutScale&) = delete;

    // Once the QApplication is made: Qt reads the variables only then.
    void application_made()
    {
        if (!std::exchange(set_, false))
            return;
        unsetenv(variable);
        if (factor_) {
            setenv(factor_variable, factor_->c_str(), 1);
            if (font_dpi_)
                setenv(font_dpi_variable, font_dpi_->c_str(), 1);
            else
                unsetenv(font_dpi_variable);
        }
    }

private:
    static constexpr const char* variable = "QT_ENABLE_HIGHDPI_SCALING";
    static constexpr const char* factor_variable = "QT_SCALE_FACTOR";
    static constexpr const char* font_dpi_variable = "QT_FONT_DPI";

    static std::optional<std::string> get(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

    static bool scaling_set(bool with_factor = true)
    {
        for (const char* name :
             {variable, "QT_SCREEN_SCALE_FACTORS", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI"})
            if (std::getenv(name))
                return true;
        return with_factor && std::getenv(factor_variable);
    }

    // The logical DPI Qt would take without scaling: the user's QT_FONT_DPI,
    // else the X server's, else that of the offscreen platform; 0 where no X
    // server answers.
    static int base_dpi(const char* platform, const char* display)
    {
        if (const char* forced = std::getenv(font_dpi_variable); forced && std::atoi(forced) > 0)
            return std::atoi(forced);
        const std::string_view chosen =
            platform && *platform ? std::string_view(platform) : platform_for(nullptr, display);
        return chosen.starts_with("xcb") ? x11::server_dpi() : 96;
    }

    bool set_ = false;
    std::optional<std::string> factor_;
    std::optional<std::string> font_dpi_;
};

}  // namespace platform::qt
