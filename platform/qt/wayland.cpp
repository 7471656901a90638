#include "platform/qt/wayland.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/qt/wayland_client.h"

#include "plasma-shell-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace platform::qt::wayland {

namespace {

// How long a deferred activation waits for the keyboard to come back from a
// menu before it asks all the same.
constexpr int activation_wait_ms = 1000;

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

// What the program asks of the compositor beside Qt, on a queue of its own so
// that nothing here dispatches Qt's events: the plasma shell, and activation
// with a keyboard of its own on the seat, for the serial of the keyboard's
// last enter or key. Qt asks for an activation with the serial of the
// seat's last input of any kind, which after a click in a menu is the
// pointer's entering the main window; mutter honours only a serial of an
// input that the surface asking has the keyboard or the button for.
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
        qApp->removeEventFilter(this);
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

    // Asks for `target` to be activated with a token from the surface that
    // has the keyboard; false where that cannot be asked.
    bool activate(wl_surface* target)
    {
        catch_up();
        // The keyboard may still be on a surface Qt has destroyed (a menu's)
        // with its leave not read yet: naming that one is a protocol error,
        // which ends the program.
        if (focus_ && !shown(focus_))
            wl_display_roundtrip_queue(connection_, queue_);
        if (!activation_ || !seat_ || !shown(focus_) || !target)
            return false;
        xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(activation_);
        std::string name;
        static const xdg_activation_token_v1_listener listener = {
            [](void* data, xdg_activation_token_v1*, const char* done) { *static_cast<std::string*>(data) = done; }};
        xdg_activation_token_v1_add_listener(token, &listener, &name);
        xdg_activation_token_v1_set_serial(token, serial_, seat_);
        xdg_activation_token_v1_set_surface(token, focus_);
        xdg_activation_token_v1_set_app_id(token, QGuiApplication::desktopFileName().toUtf8().constData());
        xdg_activation_token_v1_commit(token);
        for (int round = 0; name.empty() && round < 5; ++round) {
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

private:
    // Whether `surface` is that of one of the program's windows on screen.
    static bool shown(wl_surface* surface)
    {
        if (!surface)
            return false;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window_resource("surface", *window) == surface)
                return true;
        }
        return false;
    }

protected:
    // The keyboard's events wait in the queue until the program looks; it
    // looks at each key Qt delivers, so that they never pile up.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
            event->type() == QEvent::ApplicationStateChange)
            catch_up();
        return QObject::eventFilter(watched, event);
    }

private:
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
        wl_display_roundtrip_queue(connection_, queue_);  // the seat's capabilities, then the keyboard's enter
        qApp->installEventFilter(this);
    }

    void catch_up()
    {
        if (queue_)
            wl_display_dispatch_queue_pending(connection_, queue_);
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
            self->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            static const wl_seat_listener seat_listener = {&Globals::capabilities, nullptr};
            wl_seat_add_listener(self->seat_, &seat_listener, self);
        }
    }

    static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities)
    {
        auto* self = static_cast<Globals*>(data);
        const bool has_keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
        if (has_keyboard && !self->keyboard_) {
            self->keyboard_ = wl_seat_get_keyboard(seat);
            static const wl_keyboard_listener keyboard_listener = {
                [](void*, wl_keyboard*, std::uint32_t, std::int32_t fd, std::uint32_t) { close(fd); },
                [](void* data, wl_keyboard*, std::uint32_t serial, wl_surface* surface, wl_array*) {
                    auto* self = static_cast<Globals*>(data);
                    self->serial_ = serial;
                    self->focus_ = surface;
                },
                [](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
                    static_cast<Globals*>(data)->focus_ = nullptr;
                },
                [](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t, std::uint32_t) {
                    static_cast<Globals*>(data)->serial_ = serial;
                },
                [](void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
                nullptr,
            };
            wl_keyboard_add_listener(self->keyboard_, &keyboard_listener, self);
        }
        else if (!has_keyboard && self->keyboard_) {
            wl_keyboard_destroy(self->keyboard_);
            self->keyboard_ = nullptr;
            self->focus_ = nullptr;
        }
    }

    static inline Globals* instance_ = nullptr;

    wl_display* connection_ = nullptr;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_plasma_shell* plasma_shell_ = nullptr;
    xdg_activation_v1* activation_ = nullptr;
    wl_seat* seat_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    wl_surface* focus_ = nullptr;
    std::uint32_t serial_ = 0;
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

const QString plasma_surface_name = QStringLiteral("talvane-plasma-surface");

bool keyboard_back()
{
    const QWindow* focus = QGuiApplication::focusWindow();
    return !QApplication::activePopupWidget() && focus && focus->type() != Qt::Popup;
}

// Not raise() as well: on Wayland that is one more activation request, with
// Qt's serial.
void activate_now(QWidget& window)
{
    if (!Globals::get().activate(static_cast<wl_surface*>(window_resource("surface", window))))
        window.activateWindow();  // Qt's own request, where the keyboard is not in the program
}

}  // namespace

bool active()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) && client();
}

void fix_size(QWidget& window)
{
    if (!active())
        return;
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
    if (!handle->property("talvane-fixed").toBool()) {
        handle->setProperty("talvane-fixed", true);
        QObject::connect(handle, &QWindow::windowStateChanged, handle, [handle](Qt::WindowState) {
            const Qt::WindowStates unwanted = Qt::WindowMaximized | Qt::WindowFullScreen;
            if (handle->windowStates() & unwanted)
                handle->setWindowStates(handle->windowStates() & ~unwanted);
        });
    }
}

void activate(QWidget& window)
{
    if (!active() || keyboard_back()) {
        activate_now(window);
        return;
    }
    auto* waiter = new QObject(&window);
    const QPointer<QWidget> target(&window);
    auto asked = std::make_shared<bool>(false);
    auto done = [waiter, target, asked] {
        if (std::exchange(*asked, true))
            return;
        waiter->deleteLater();
        if (target)
            activate_now(*target);
    };
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, waiter, [done] {
        if (keyboard_back())
            done();
    });
    QTimer::singleShot(activation_wait_ms, waiter, done);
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
