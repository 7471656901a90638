#include "platform/qt/wayland.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/qt/fixed_size.h"
#include "platform/qt/wayland_client.h"

#include "plasma-shell-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::qt::wayland {

namespace {

void* window_resource(const char* name, QWidget& window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    QWindow* handle = window.windowHandle();
    return native && handle && handle->handle() ? native->nativeResourceForWindow(name, handle) : nullptr;
}

wl_display* display()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    return native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
}

// What the program asks of the compositor beside Qt: the plasma shell, and
// activation with a keyboard of its own on the seat, for the serial of the
// keyboard's last enter or key. Qt asks for an activation with the serial of
// the seat's last input of any kind, which after a click in a menu is the
// pointer's entering the main window; mutter honours only a serial of an
// input that the surface asking has the keyboard or the button for.
//
// The requests that wait for an answer go on a queue of their own, so that
// nothing here dispatches Qt's events. The seat and the keyboard are on Qt's
// queue instead: their events reach the program as Qt reads them, and an
// activation put off until the keyboard is back goes on at its enter.
class Globals : public QObject {
public:
    // Made at the first call, and let go of while Qt's connection is still
    // open: the post routines run before the application closes it.
    static Globals& get()
    {
        if (!instance_) {
            instance_ = new Globals;
            qAddPostRoutine([] {
                delete instance_;
                instance_ = nullptr;
            });
        }
        return *instance_;
    }

    ~Globals() override
    {
        if (!connection_)
            return;
        // The plasma surfaces of windows still open, while their queue is there.
        for (QWidget* window : QApplication::topLevelWidgets())
            forget(*window);
        if (keyboard_)
            wl_keyboard_destroy(keyboard_);
        if (seat_)
            wl_seat_destroy(seat_);
        if (activation_)
            xdg_activation_v1_destroy(activation_);
        if (plasma_shell_)
            org_kde_plasma_shell_destroy(plasma_shell_);
        wl_registry_destroy(registry_);
        wl_display_flush(connection_);
        // Events that came for them since, if any, go with the queue.
        wl_event_queue_destroy(queue_);
    }

    org_kde_plasma_shell* plasma_shell() const { return plasma_shell_; }

    // Asks for `target` to be activated with a token from the window that has
    // the keyboard: now where one has it, else once the keyboard comes back
    // from a menu. A later call takes the place of one still waiting.
    void activate(QWidget& target)
    {
        pending_ = &target;
        go_on();
    }

    // To be called at each show(), before the window is on screen.
    void watch(QWindow& window)
    {
        if (!window.property(watched_name).toBool()) {
            window.setProperty(watched_name, true);
            window.installEventFilter(this);
        }
    }

protected:
    // A window just shown has drawn once its first configure has come and its
    // first frame gone out; mutter drops an activation asked before that.
    // Not whether it is exposed now: Qt takes that back from a minimised one.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Hide)
            window->setProperty(drawn_name, false);
        else if (event->type() == QEvent::Expose && window->isExposed() && !window->property(drawn_name).toBool()) {
            window->setProperty(drawn_name, true);
            changed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window of the program on screen whose surface `surface` is.
    static QWidget* shown(wl_surface* surface)
    {
        if (!surface)
            return nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window_resource("surface", *window) == surface)
                return window;
        }
        return nullptr;
    }

    // A window that may name itself in a request: not a menu.
    static bool asks(const QWidget* window) { return window && window->windowType() != Qt::Popup; }

    void go_on()
    {
        if (!pending_)
            return;
        if (!pending_->isVisible()) {
            pending_ = nullptr;
            return;
        }
        const QWindow* handle = pending_->windowHandle();
        if (!handle || !handle->property(drawn_name).toBool())
            return;
        // A menu still open sends the keyboard back once it closes; so does one
        // that Qt has closed, whose leave, or the enter after it, is on its way.
        // Nothing is known of the keyboard before the seat's capabilities, and
        // the keymap where it has one.
        if (!heard_ || QApplication::activePopupWidget())
            return;
        QWidget* focus = shown(focus_);
        if (!asks(focus) && (focus_ || returning_))
            return;
        QWidget& target = *pending_;
        pending_ = nullptr;
        // The keyboard is in no window of the program: Qt's own request is all
        // that is left.
        if (!asks(focus) || !ask(static_cast<wl_surface*>(window_resource("surface", target))))
            target.activateWindow();
    }

    // Asks for `target` with a token from the surface that has the keyboard;
    // false where the compositor gives none.
    bool ask(wl_surface* target)
    {
        if (!activation_ || !seat_ || !target)
            return false;
        wl_display_dispatch_queue_pending(connection_, queue_);
        xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation_);
        std::string name;
        static const xdg_activation_token_v1_listener listener = {
            [](void* data, xdg_activation_token_v1*, const char* done) { *static_cast<std::string*>(data) = done; }};
        xdg_activation_token_v1_add_listener(token, &listener, &name);
        xdg_activation_token_v1_set_serial(token, serial_, seat_);
        xdg_activation_token_v1_set_surface(token, focus_);
        xdg_activation_token_v1_set_app_id(token, QGuiApplication::desktopFileName().toUtf8().constData());
        xdg_activation_token_v1_commit(token);
        // The compositor answers a commit with the token's done.
        while (name.empty()) {
            if (wl_display_roundtrip_queue(connection_, queue_) < 0)
                break;
        }
        xdg_activation_token_v1_destroy(token);
        if (name.empty())
            return false;
        xdg_activation_v1_activate(activation_, name.c_str(), target);
        wl_display_flush(connection_);
        return true;
    }

    Globals()
    {
        connection_ = active() ? display() : nullptr;
        if (!connection_)
            return;
        queue_ = wl_display_create_queue(connection_);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(connection_));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
        registry_ = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_registry_listener listener = {&Globals::global, [](void*, wl_registry*, std::uint32_t) {}};
        wl_registry_add_listener(registry_, &listener, this);
        wl_display_roundtrip_queue(connection_, queue_);
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* self = static_cast<Globals*>(data);
        if (!self->plasma_shell_ && std::strcmp(interface, org_kde_plasma_shell_interface.name) == 0) {
            // set_skip_switcher came with version 5.
            self->plasma_shell_ = static_cast<org_kde_plasma_shell*>(
                wl_registry_bind(registry, name, &org_kde_plasma_shell_interface, std::min(version, 5u)));
        }
        else if (!self->activation_ && std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
            self->activation_ =
                static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
        }
        else if (!self->seat_ && std::strcmp(interface, wl_seat_interface.name) == 0) {
            // On Qt's queue, and so the keyboard made from it.
            auto* on_qt_queue = static_cast<wl_registry*>(wl_proxy_create_wrapper(registry));
            wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(on_qt_queue), nullptr);
            self->seat_ = static_cast<wl_seat*>(wl_registry_bind(on_qt_queue, name, &wl_seat_interface, 1));
            wl_proxy_wrapper_destroy(on_qt_queue);
            static const wl_seat_listener seat_listener = {&Globals::capabilities, nullptr};
            wl_seat_add_listener(self->seat_, &seat_listener, self);
        }
    }

    // The keyboard's events come while Qt reads its own, from inside Qt's
    // dispatch: what they change goes on from the event loop.
    void changed()
    {
        QMetaObject::invokeMethod(
            this, [this] { go_on(); }, Qt::QueuedConnection);
    }

    static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
    {
        auto* self = static_cast<Globals*>(data);
        const bool has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        if (has_keyboard && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            static const wl_keyboard_listener keyboard_listener = {
                // The compositor sends the keymap first, and with it the enter
                // where the program has the keyboard.
                [](void* data, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) {
                    close(fd);
                    auto* self = static_cast<Globals*>(data);
                    self->heard_ = true;
                    self->changed();
                },
                [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array*) {
                    auto* self = static_cast<Globals*>(data);
                    self->serial_ = serial;
                    self->focus_ = surface;
                    self->returning_ = false;
                    self->changed();
                },
                // Out of a menu, or of a surface already gone (the menu's, which
                // Qt destroys as it closes), the keyboard comes back.
                [](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface) {
                    auto* self = static_cast<Globals*>(data);
                    self->focus_ = nullptr;
                    self->returning_ = !asks(shown(surface));
                    self->changed();
                },
                [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t) {
                    static_cast<Globals*>(data)->serial_ = serial;
                },
                [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
                nullptr,
            };
            wl_keyboard_add_listener(self->keyboard_, &keyboard_listener, self);
        }
        else if (!has_keyboard) {
            if (self->keyboard_)
                wl_keyboard_destroy(self->keyboard_);
            self->keyboard_ = nullptr;
            self->focus_ = nullptr;
            self->returning_ = false;
            self->heard_ = true;
            self->changed();
        }
    }

    static inline Globals* instance_ = nullptr;
    static constexpr const char* watched_name = "talvane-watched";
    static constexpr const char* drawn_name = "talvane-drawn";

    wl_display* connection_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_plasma_shell* plasma_shell_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* focus_ = nullptr;
    std::uint32_t serial_ = 0;
    bool heard_ = false;
    bool returning_ = false;
    QPointer<QWidget> pending_;
};

// The plasma surface of a window's current wl_surface, kept as long as the
// window or until Qt replaces the surface.
class PlasmaSurface : public QObject {
public:
    using QObject::QObject;
    ~PlasmaSurface() override { release(); }

    void attach(wl_surface* surface)
    {
        if (surface == surface_)
            return;
        release();
        org_kde_plasma_shell* shell = Globals::get().plasma_shell();
        if (!shell || !surface)
            return;
        surface_ = surface;
        plasma_ = org_kde_plasma_shell_get_surface(shell, surface);
        const auto version = wl_proxy_get_version(reinterpret_cast<wl_proxy*>(plasma_));
        if (version >= ORG_KDE_PLASMA_SURFACE_SET_SKIP_TASKBAR_SINCE_VERSION)
            org_kde_plasma_surface_set_skip_taskbar(plasma_, 1);
        if (version >= ORG_KDE_PLASMA_SURFACE_SET_SKIP_SWITCHER_SINCE_VERSION)
            org_kde_plasma_surface_set_skip_switcher(plasma_, 1);
        wl_display_flush(display());
    }

private:
    void release()
    {
        if (plasma_)
            org_kde_plasma_surface_destroy(plasma_);
        plasma_ = nullptr;
        surface_ = nullptr;
    }

    wl_surface* surface_ = nullptr;
    org_kde_plasma_surface* plasma_ = nullptr;
};

// The compositor applies the configure that answers a state taken back at
// the window's next commit, and Qt, having drawn the window just before that
// configure came, at times commits nothing after its ack: mutter then keeps
// the window where the maximised state put it. A repaint after each state
// the compositor sends makes that commit.
class RepaintOnState : public QObject {
public:
    RepaintOnState(QWidget& window, QObject* parent) : QObject(parent), window_(&window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowStateChange && event->spontaneous() && window_)
            window_->update();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
};

const QString plasma_surface_name = QStringLiteral("talvane-plasma-surface");

}  // namespace

bool active()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && client();
}

void fix_size(QWidget& window)
{
    if (!active())
        return;
    if (QWindow* handle = window.windowHandle())
        Globals::get().watch(*handle);
    auto* toplevel = static_cast<xdg_toplevel*>(window_resource("xdg_toplevel", window));
    if (!toplevel || window.minimumSize() != window.maximumSize())
        return;
    // Qt's title bar and edges, where it draws them; none where the compositor does.
    const QMargins frame = window.windowHandle()->frameMargins();
    const int width = window.width() + frame.left() + frame.right();
    const int height = window.height() + frame.top() + frame.bottom();
    xdg_toplevel_set_min_size(toplevel, width, height);
    xdg_toplevel_set_max_size(toplevel, width, height);
    wl_display_flush(display());

    // Qt's own title bar offers to maximise whatever the window's size, and asks the compositor before the
    // window hears of it: the state is turned back as soon as it comes.
    QWindow* handle = window.windowHandle();
    if (keep_unmaximised(*handle))
        handle->installEventFilter(new RepaintOnState(window, handle));
}

void activate(QWidget& window)
{
    if (active())
        Globals::get().activate(window);
    else
        window.activateWindow();
}

void skip_taskbar(QWidget& window)
{
    if (!active())
        return;
    auto* plasma =
        static_cast<PlasmaSurface*>(window.findChild<QObject*>(plasma_surface_name, Qt::FindDirectChildrenOnly));
    if (!plasma) {
        plasma = new PlasmaSurface(&window);
        plasma->setObjectName(plasma_surface_name);
    }
    plasma->attach(static_cast<wl_surface*>(window_resource("surface", window)));
}

void forget(QWidget& window)
{
    delete window.findChild<QObject*>(plasma_surface_name, Qt::FindDirectChildrenOnly);
}

}  // namespace platform::qt::wayland
