#include "platform/qt/wayland.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "plasma-shell-client-protocol.h"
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

// The compositor's org_kde_plasma_shell, looked up once on a queue of our
// own, so that nothing here dispatches Qt's events; null where it has none.
class PlasmaShell {
public:
    static org_kde_plasma_shell* get()
    {
        static PlasmaShell shell;
        return shell.shell_;
    }

private:
    PlasmaShell()
    {
        wl_display* connection = display();
        if (!connection)
            return;
        queue_ = wl_display_create_queue(connection);
        auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(connection));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
        registry_ = wl_display_get_registry(wrapper);
        wl_proxy_wrapper_destroy(wrapper);
        static const wl_registry_listener listener = {&PlasmaShell::global, &PlasmaShell::global_remove};
        wl_registry_add_listener(registry_, &listener, this);
        wl_display_roundtrip_queue(connection, queue_);
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version)
    {
        auto* self = static_cast<PlasmaShell*>(data);
        if (self->shell_ || std::strcmp(interface, org_kde_plasma_shell_interface.name) != 0)
            return;
        // set_skip_switcher came with version 5.
        const std::uint32_t wanted = version < 5 ? version : 5;
        self->version_ = wanted;
        self->shell_ = static_cast<org_kde_plasma_shell*>(
            wl_registry_bind(registry, name, &org_kde_plasma_shell_interface, wanted));
    }

    static void global_remove(void*, wl_registry*, std::uint32_t) {}

    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    org_kde_plasma_shell* shell_ = nullptr;
    std::uint32_t version_ = 0;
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
        org_kde_plasma_shell* shell = PlasmaShell::get();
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

// Qt's raise() on Wayland is an activation request of its own.
void activate_now(QWidget& window)
{
    window.activateWindow();
}

}  // namespace

bool active()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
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
    auto* plasma = static_cast<PlasmaSurface*>(window.findChild<QObject*>(plasma_surface_name, Qt::FindDirectChildrenOnly));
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
