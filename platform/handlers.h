// What a window's buttons and menu items run, by name, the same on every
// window system.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/window_system.h"

namespace platform {

// Runs `handler`, a copy: the handler may destroy the window that held it.
// False where there is none.
inline bool run_handler(Handler handler)
{
    if (!handler)
        return false;
    handler();
    return true;
}

class Handlers {
public:
    // The names of the layout's buttons and menu items, none bound yet.
    explicit Handlers(const Layout& layout) : caption_(layout.caption)
    {
        for (const Control& control : layout.controls)
            if (control.kind == ControlKind::button)
                handlers_.emplace(std::string(control.name), Handler{});
        for (const Menu& menu : layout.menus)
            for (const MenuItem& item : menu.items)
                handlers_.emplace(std::string(item.name), Handler{});
    }

    // Binds `name` anew. A name of no button or menu item of the layout is a
    // mistake of the program, which throws std::invalid_argument here, as its
    // window is made, rather than leave a click that does nothing.
    void bind(std::string_view name, Handler handler)
    {
        const auto found = handlers_.find(name);
        if (found == handlers_.end())
            throw std::invalid_argument("no button or menu item \"" + std::string(name) + "\" in the window \"" +
                                        caption_ + "\"");
        found->second = std::move(handler);
    }

    // Runs a copy of what `name` is bound to (the handler may destroy this
    // table with its window); false where nothing is bound to it.
    bool run(std::string_view name) const
    {
        const auto found = handlers_.find(name);
        return found != handlers_.end() && run_handler(found->second);
    }

    bool bound(std::string_view name) const
    {
        const auto found = handlers_.find(name);
        return found != handlers_.end() && found->second;
    }

private:
    std::string caption_;
    std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace platform
