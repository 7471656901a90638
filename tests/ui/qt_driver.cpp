// The behaviour suite's user, for the Qt backend. Input goes in as the window
// system would deliver it (QTest's QWindow events pass through Qt's modality
// and enabled checks); message boxes are answered from a timer while their
// modal loop runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "app/project1.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/widgets.h"
#include "tests/ui/driver.h"

namespace ui {

namespace {

// The offscreen platform says at every raise() that it cannot; nothing here
// depends on the stacking that it does not track.
QtMessageHandler next_handler = nullptr;

void quieter(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (next_handler)
        next_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

// On Wayland the compositor gives the keyboard focus, to a seat, and no
// client can take it; the headless compositor of the tests has no seat at
// all. There the driver gives the focus as a compositor would: to each new
// window, to the window the user activates, and to the next window when the
// active one goes.
bool platform_gives_focus()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QWindow* active_window()
{
    if (QWindow* window = QGuiApplication::focusWindow())
        return window;
    QWidget* widget = QApplication::activeWindow();
    return widget && widget->isVisible() ? widget->windowHandle() : nullptr;
}

// Reports each top-level window that is shown.
class ShownWindows : public QObject {
public:
    std::function<void(QWidget*)> shown;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Show && object->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(object);
            const Qt::WindowType type = widget->windowType();
            if (widget->isWindow() && type != Qt::Popup && type != Qt::ToolTip && shown)
                shown(widget);
        }
        return false;
    }
};

QApplication& application()
{
    if (!next_handler)
        next_handler = qInstallMessageHandler(quieter);
    static int argc = 1;
    static char name[] = "ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own globals go down at exit in an order of their own.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The real windows and message box, with the event loop left to the driver.
class DrivenWindowSystem : public platform::WindowSystem {
public:
    std::unique_ptr<platform::Window> create_window(const platform::Layout& layout) override
    {
        return qt_.create_window(layout);
    }
    void message_box(std::string_view caption, std::string_view text) override { qt_.message_box(caption, text); }
    int run() override { return 0; }
    void quit() override { quit_ = true; }

    bool quit_ = false;

private:
    platform::qt::QtWindowSystem qt_;
};

// Answers every message box that comes up, recording it. Each poll arms the
// next one first, so that a box opened while another is being answered is
// answered too instead of hanging the test.
class Answerer : public QObject {
public:
    Answerer() { arm(); }

    std::vector<Message>* record = nullptr;  // null: a box nobody expects
    std::function<void()> while_open;

private:
    void arm()
    {
        QTimer::singleShot(5, this, [this] { poll(); });
    }

    void poll()
    {
        arm();
        // Any box, modal or not, so that a box that fails to be modal makes a
        // test fail rather than hang. Marked on the box itself: the next box
        // may be built at the same address.
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* candidate = qobject_cast<QMessageBox*>(window);
            if (candidate && candidate->isVisible() && !candidate->property("answered").toBool())
                box = candidate;
        }
        if (!box)
            return;
        // Give the box time to become the active window, as a user would
        // see it before answering; a box that never does is answered anyway.
        const int polls = box->property("polls").toInt() + 1;
        box->setProperty("polls", polls);
        if (active_window() != box->windowHandle() && polls < 100)
            return;
        box->setProperty("answered", true);
        const Message message{box->windowTitle().toStdString(), box->text().toStdString()};
        QPointer<QMessageBox> guard(box);
        if (record) {
            record->push_back(message);
            if (auto action = std::exchange(while_open, {}))
                action();
        }
        else {
            ADD_FAILURE() << "unexpected message box \"" << message.caption << "\": " << message.text;
        }
        if (!guard || !guard->isVisible())
            return;
        if (QAbstractButton* ok = guard->button(QMessageBox::Ok)) {
            QTest::mouseClick(guard->windowHandle(), Qt::LeftButton, {}, ok->mapTo(guard, ok->rect().center()));
        }
        if (guard && guard->isVisible()) {
            ADD_FAILURE() << "message box has no OK button that closes it";
            guard->done(0);
        }
    }
};

platform::ControlKind kind_of(const QWidget* widget, bool& known)
{
    known = true;
    if (qobject_cast<const QPushButton*>(widget))
        return platform::ControlKind::button;
    if (qobject_cast<const QLabel*>(widget))
        return platform::ControlKind::label;
    if (qobject_cast<const QListWidget*>(widget))
        return platform::ControlKind::list_box;
    if (qobject_cast<const QComboBox*>(widget))
        return platform::ControlKind::combo_box;
    if (qobject_cast<const platform::qt::PictureBox*>(widget))
        return platform::ControlKind::picture_box;
    known = false;
    return platform::ControlKind::label;
}

class QtDriver : public Driver {
public:
    QtDriver(platform::Registry& registry, platform::ProcessStarter& processes, platform::FileTest& files)
        : services_{windows_, registry, processes, files}
    {
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &answerer_, [this](QWindow* window) {
            if (window)
                put_in_front(window);
        });
        if (!platform_gives_focus()) {
            shown_.shown = [this](QWidget* window) {
                // Once the window is up, as a compositor would see it.
                QTimer::singleShot(0, &shown_, [this, guard = QPointer<QWidget>(window)] {
                    if (guard && guard->isVisible())
                        give_focus(guard);
                });
            };
            qApp->installEventFilter(&shown_);
        }
    }

    ~QtDriver() override
    {
        app_.reset();
        settle();
    }

    void start() override
    {
        app_->run();
        settle();
    }

    bool running() override { return !windows_.quit_; }

    std::vector<std::string> windows() override
    {
        std::vector<std::string> captions;
        for (QWidget* window : visible_windows())
            captions.push_back(window->windowTitle().toStdString());
        return captions;
    }

    Rect client_area(std::string_view caption) override
    {
        QWidget* client = client_of(find_window(caption));
        const QPoint origin = client->mapToGlobal(QPoint(0, 0));
        return {origin.x(), origin.y(), client->width(), client->height()};
    }

    std::optional<ControlView> control(std::string_view caption, std::string_view name) override
    {
        QWidget* client = client_of(find_window(caption));
        auto* widget = client->findChild<QWidget*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
        if (!widget)
            return std::nullopt;
        bool known = false;
        ControlView view{kind_of(widget, known), {}, {}, widget->isEnabled()};
        if (!known)
            return std::nullopt;
        const QPoint at = widget->mapTo(client, QPoint(0, 0));
        view.rect = {at.x(), at.y(), widget->width(), widget->height()};
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            view.text = button->text().toStdString();
        }
        else if (auto* label = qobject_cast<QLabel*>(widget)) {
            view.text = label->text().toStdString();
        }
        else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                view.items.push_back(list->item(i)->text().toStdString());
            if (const auto selected = list->selectedItems(); !selected.isEmpty())
                view.text = selected.front()->text().toStdString();
        }
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                view.items.push_back(combo->itemText(i).toStdString());
            view.text = combo->currentText().toStdString();
        }
        return view;
    }

    std::vector<MenuView> menu_bar(std::string_view caption) override
    {
        std::vector<MenuView> menus;
        auto* bar = find_window(caption)->findChild<QMenuBar*>();
        if (!bar)
            return menus;
        for (QAction* title : bar->actions()) {
            MenuView menu{title->text().toStdString(), {}};
            if (QMenu* popup = title->menu()) {
                for (QAction* item : popup->actions())
                    if (!item->isSeparator())
                        menu.items.push_back(item->text().toStdString());
            }
            menus.push_back(std::move(menu));
        }
        return menus;
    }

    std::string focus(std::string_view caption) override
    {
        QWidget* client = client_of(find_window(caption));
        QWidget* widget = client->window()->focusWidget();
        // An editable combo box focuses its own line edit.
        while (widget && widget->parentWidget() != client)
            widget = widget->parentWidget();
        return widget ? widget->objectName().toStdString() : std::string();
    }

    void click(std::string_view caption, std::string_view name) override
    {
        QWidget* window = find_window(caption);
        auto* widget = client_of(window)->findChild<QWidget*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
        if (!widget)
            throw std::runtime_error("no control " + std::string(name) + " in " + std::string(caption));
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, widget->mapTo(window, widget->rect().center()));
        settle();
    }

    void press(Key key) override
    {
        switch (key) {
        case Key::tab:
            key_click(Qt::Key_Tab, Qt::NoModifier, "\t");
            break;
        case Key::shift_tab:
            key_click(Qt::Key_Backtab, Qt::ShiftModifier, {});
            break;
        case Key::enter:
            key_click(Qt::Key_Return, Qt::NoModifier, "\r");
            break;
        case Key::escape:
            key_click(Qt::Key_Escape, Qt::NoModifier, "\x1b");
            break;
        case Key::space:
            key_click(Qt::Key_Space, Qt::NoModifier, " ");
            break;
        case Key::down:
            key_click(Qt::Key_Down, Qt::NoModifier, {});
            break;
        }
    }

    void alt(char letter) override
    {
        key_click(Qt::Key(QChar(letter).toUpper().unicode()), Qt::AltModifier, QString(QChar(letter)));
    }

    void type(char letter) override
    {
        key_click(Qt::Key(QChar(letter).toUpper().unicode()), Qt::NoModifier, QString(QChar(letter)));
    }

    void close(std::string_view caption) override
    {
        QWidget* window = find_window(caption);
        // The close box as a window manager reports it (WM_DELETE_WINDOW on
        // X11, xdg_toplevel.close on Wayland): a close event from the
        // platform, which Qt's modality checks see, where QWindow::close()
        // would bypass them.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window->windowHandle());
        settle();
    }

    void activate(std::string_view caption) override
    {
        QWidget* window = find_window(caption);
        window->raise();
        if (platform_gives_focus())
            window->activateWindow();
        else
            give_focus(window);
        settle();
    }

    void minimise(std::string_view caption) override
    {
        find_window(caption)->windowHandle()->setWindowStates(Qt::WindowMinimized);
        settle();
    }

    bool minimised(std::string_view caption) override { return find_window(caption)->isMinimized(); }

    std::string no_activation_by_the_program() override
    {
        if (platform_gives_focus())
            return {};
        return "on Wayland only the compositor activates and raises windows; a client asking for it is not heard";
    }

    std::vector<Message> answering_messages(const std::function<void()>& action,
                                            const std::function<void()>& while_open) override
    {
        std::vector<Message> seen;
        answerer_.record = &seen;
        answerer_.while_open = while_open;
        action();
        settle();
        answerer_.record = nullptr;
        answerer_.while_open = {};
        return seen;
    }

private:
    std::vector<QWidget*> visible_windows()
    {
        std::vector<QWidget*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const Qt::WindowType type = widget->windowType();
            if (widget->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
                found.push_back(widget);
        }
        auto rank = [this](QWidget* widget) {
            QWindow* handle = widget->windowHandle();
            auto at = std::find_if(activated_.begin(), activated_.end(),
                                   [handle](const QPointer<QWindow>& seen) { return seen == handle; });
            return at - activated_.begin();
        };
        std::stable_sort(found.begin(), found.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
        return found;
    }

    QWidget* find_window(std::string_view caption)
    {
        const QString wanted = QString::fromUtf8(caption.data(), qsizetype(caption.size()));
        for (QWidget* window : visible_windows())
            if (window->windowTitle() == wanted)
                return window;
        throw std::runtime_error("no window \"" + std::string(caption) + "\"");
    }

    static QWidget* client_of(QWidget* window)
    {
        auto* client = window->findChild<platform::qt::ClientArea*>();
        if (!client)
            throw std::runtime_error("window \"" + window->windowTitle().toStdString() + "\" has no client area");
        return client;
    }

    // Keys go where the window system sends them: to an open menu first,
    // otherwise to the active window.
    void key_click(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text)
    {
        QWindow* target = active_window();
        if (QWidget* popup = QApplication::activePopupWidget())
            target = popup->windowHandle();
        if (!target)
            throw std::runtime_error("no active window to take the key");
        QPointer<QWindow> guard(target);
        QTest::sendKeyEvent(QTest::Press, target, key, text, modifiers);
        if (guard)
            QTest::sendKeyEvent(QTest::Release, target, key, text, modifiers);
        settle();
    }

    // Until idle: posted events handled, windows deleted, and no button left
    // half way through a click that an access key started.
    void settle()
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The offscreen platform has no window manager to activate the
            // next window when the active one goes; do as one would.
            if (!active_window() && !QApplication::activePopupWidget()) {
                if (const auto open = visible_windows(); !open.empty()) {
                    if (platform_gives_focus())
                        open.front()->activateWindow();
                    else
                        give_focus(open.front());
                    QCoreApplication::processEvents();
                }
            }
            bool pressed = false;
            for (QWidget* window : QApplication::topLevelWidgets())
                for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
                    pressed = pressed || button->isDown();
            if (!pressed || clock.elapsed() > 2000)
                break;
            QTest::qWait(10);
        }
    }

    // Where the platform gives no focus: the keyboard to `window`, as the
    // compositor's focus would, and the window in front.
    void give_focus(QWidget* window)
    {
        // What a compositor's focus event does; Qt 6.7 renamed the call.
#if QT_VERSION >= QT_VERSION_CHECK(6, 7, 0)
        QWindowSystemInterface::handleFocusWindowChanged<QWindowSystemInterface::SynchronousDelivery>(
            window->windowHandle());
#else
        QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
            window->windowHandle());
#endif
        put_in_front(window->windowHandle());
    }

    void put_in_front(QWindow* window)
    {
        std::erase_if(activated_, [window](const QPointer<QWindow>& seen) { return !seen || seen == window; });
        activated_.insert(activated_.begin(), window);
    }

    ShownWindows shown_;
    DrivenWindowSystem windows_;
    platform::Services services_;
    std::unique_ptr<Project1> app_ = std::make_unique<Project1>(services_);
    Answerer answerer_;
    std::vector<QPointer<QWindow>> activated_;  // most recently active first
};

}  // namespace

std::unique_ptr<Driver> make_driver(platform::Registry& registry, platform::ProcessStarter& processes,
                                    platform::FileTest& files)
{
    application();
    return std::make_unique<QtDriver>(registry, processes, files);
}

}  // namespace ui
