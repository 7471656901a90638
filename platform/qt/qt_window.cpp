// A top-level window from a layout: its menu bar and controls at their
// places at the window's DPI, in tab order, the window centred and shown.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/focus_order.h"
#include "platform/handlers.h"
#include "platform/placement.h"
#include "platform/qt/colours.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/wayland.h"
#include "platform/qt/widgets.h"
#include "platform/qt/x11.h"

namespace platform::qt {

class QtWindow : public Window {
public:
    QtWindow(const Layout& layout, Pictures& pictures);
    ~QtWindow() override;

    void show() override;
    void bring_to_front() override;
    void on_click(std::string_view name, Handler handler) override;
    void on_close(Handler handler) override { close_handler_ = std::move(handler); }

    // Each runs a copy of the handler: the handler may destroy this object,
    // and nothing of it is touched afterwards.
    void clicked(const std::string& name);
    void close_box();

    // The window moved to a screen of another scale, or its screen's scale changed.
    void scale_changed();

private:
    void centre();
    void add_menus(const Layout& layout);
    QWidget* add_control(const Control& control, QWidget* client, Pictures& pictures);
    void lay_out();

    QPointer<Frame> frame_;
    int dpi_ = 96;
    qreal ratio_ = 1;
    // What lay_out() turns into pixels again at each scale: the face before
    // it is fitted, the client area's size and each control's place, in twips.
    QFont face_;
    QPointer<ClientArea> client_;
    QSize client_twips_;
    std::vector<std::pair<QPointer<QWidget>, QRect>> placed_;
    QPointer<QWidget> first_focus_;
    bool shown_ = false;
    // Mapped by the last show(): the window manager puts it on top itself.
    bool mapped_now_ = false;
    bool layout_in_taskbar_ = true;
    Handlers handlers_;
    Handler close_handler_;
};

namespace {

Area area(const QRect& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

void Frame::closeEvent(QCloseEvent* event)
{
    // The shell decides whether the window goes; it goes by destroying the QtWindow.
    event->ignore();
    if (owner)
        owner->close_box();
}

// A screen's scale may change under a window that stays on it (a Wayland
// output's, Xft.dpi's); Qt says so from 6.6 on. A move to another screen is
// told by the screen change.
bool Frame::event(QEvent* event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (event->type() == QEvent::DevicePixelRatioChange && owner)
        owner->scale_changed();
#endif
    return QWidget::event(event);
}

void Frame::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    QPushButton* target = nullptr;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        target = focused ? focused : default_button.data();
    }
    else if (plain && event->key() == Qt::Key_Escape) {
        target = cancel_button.data();
    }
    if (!target || !target->isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    target->click();  // may destroy the QtWindow; this widget stays until the loop deletes it
}

QtWindow::QtWindow(const Layout& layout, Pictures& pictures)
    : frame_(new Frame), layout_in_taskbar_(layout.in_taskbar), handlers_(layout)
{
    frame_->owner = this;
    frame_->role = layout.border == Border::fixed_dialog ? QAccessible::Dialog : QAccessible::Window;
    frame_->setWindowTitle(text(layout.caption));
    frame_->setWindowIcon(pictures[layout.icon]);
    face_ = frame_->font();

    // On X11 a tool window is made transient for the whole program and stays
    // above its other windows; there a normal window is kept off the task bar
    // instead.
    Qt::WindowFlags flags = layout.in_taskbar || x11::active() ? Qt::Window : Qt::Tool;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    frame_->setWindowFlags(flags);

    auto* column = new QVBoxLayout(frame_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    if (!layout.menus.empty())
        add_menus(layout);

    auto* client = new ClientArea(layout.lines, frame_);
    client_ = client;
    client_twips_ = QSize(layout.client_width, layout.client_height);
    column->addWidget(client);

    std::vector<QWidget*> widgets;
    for (const Control& control : layout.controls)
        widgets.push_back(add_control(control, client, pictures));
    QWidget* previous = nullptr;
    for (std::size_t i : tab_order(layout.controls)) {
        if (layout.controls[i].tab_index < 0)
            break;
        if (previous)
            QWidget::setTabOrder(previous, widgets[i]);
        previous = widgets[i];
    }
    if (const auto first = first_focus(layout.controls))
        first_focus_ = widgets[*first];

    lay_out();
    frame_->winId();  // the native window, unmapped: what the window manager reads when it first maps it
    ratio_ = frame_->devicePixelRatioF();
    QObject::connect(frame_->windowHandle(), &QWindow::screenChanged, frame_.data(), [frame = frame_.data()] {
        if (frame->owner)
            frame->owner->scale_changed();
    });
    if (!layout.in_taskbar)
        x11::skip_taskbar(*frame_);
    centre();
    x11::centre_when_shown(*frame_);
}

// Twips to pixels at the window's DPI now, the window fixed at the size that
// gives.
void QtWindow::lay_out()
{
    dpi_ = dpi_of(*frame_);
    frame_->setFont(layout_font(face_, *frame_, dpi_));
    client_->setFixedSize(pixels_at_dpi(client_twips_.width(), dpi_), pixels_at_dpi(client_twips_.height(), dpi_));
    for (const auto& [widget, twips] : placed_) {
        if (auto* box = qobject_cast<PictureBox*>(widget.data()))
            box->place(twips, dpi_);
        else if (widget)
            widget->setGeometry(pixels_at_dpi(twips.x(), dpi_), pixels_at_dpi(twips.y(), dpi_),
                                pixels_at_dpi(twips.width(), dpi_), pixels_at_dpi(twips.height(), dpi_));
    }
    frame_->layout()->activate();
    frame_->setFixedSize(frame_->sizeHint());
}

// Where Qt scales, the layout in its pixels stays, but the window system
// holds the window's fixed size in the screen's own pixels, which Qt leaves
// at the old screen's; where the DPI itself changed, the layout changes too.
void QtWindow::scale_changed()
{
    const qreal ratio = frame_->devicePixelRatioF();
    if (dpi_of(*frame_) != dpi_)
        lay_out();
    else if (ratio == ratio_)
        return;
    ratio_ = ratio;
    x11::refit(*frame_);
    if (shown_)
        wayland::fix_size(*frame_);
}

// The frame with its title bar, as far as the window system tells it before
// the window is first shown, on the monitor the user works on, which the
// program's largest window shown tells. A Wayland client cannot place its windows: the
// compositor does, and a move would only make Qt report a place the window
// never had.
void QtWindow::centre()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (!can_place_windows() || screens.isEmpty())
        return;
    std::vector<Area> monitors;
    for (const QScreen* screen : screens)
        monitors.push_back(area(screen->geometry()));
    std::optional<Area> shown;
    for (QWidget* other : QApplication::topLevelWidgets()) {
        const QRect outer = other->frameGeometry();
        if (other != frame_ && dynamic_cast<Frame*>(other) && other->isVisible() &&
            (!shown || outer.width() * outer.height() > shown->width * shown->height))
            shown = area(outer);
    }
    const QPoint pointer = QCursor::pos();
    const std::size_t chosen = monitor_for(monitors, shown, {pointer.x(), pointer.y()});
    const QScreen& screen = *screens[static_cast<qsizetype>(chosen)];
    const QRect outer = frame_->frameGeometry();
    const Point at = centred_in(monitor_work_area(monitors[chosen], area(screen.availableGeometry())), outer.width(),
                                outer.height());
    // Also marks the position as the program's own, which window managers keep.
    frame_->move(at.x, at.y);
}

void QtWindow::add_menus(const Layout& layout)
{
    auto* bar = new QMenuBar(frame_);
    bar->setNativeMenuBar(false);  // the client area lies below it, inside the window
    for (const Menu& menu : layout.menus) {
        QMenu* popup = bar->addMenu(text(menu.caption));
        popup->setObjectName(text(menu.name));
        for (const MenuItem& item : menu.items) {
            QAction* action = popup->addAction(text(item.caption));
            action->setObjectName(text(item.name));
            QObject::connect(action, &QAction::triggered, frame_.data(),
                             [frame = frame_.data(), name = std::string(item.name)] {
                                 if (frame->owner)
                                     frame->owner->clicked(name);
                             });
        }
    }
    frame_->layout()->setMenuBar(bar);
}

QWidget* QtWindow::add_control(const Control& control, QWidget* client, Pictures& pictures)
{
    QWidget* widget = nullptr;
    switch (control.kind) {
    case ControlKind::button: {
        auto* button = new QPushButton(text(control.caption), client);
        button->setAutoDefault(false);
        button->setDefault(control.default_button);
        if (control.default_button)
            frame_->default_button = button;
        if (control.cancel_button)
            frame_->cancel_button = button;
        QObject::connect(button, &QPushButton::clicked, frame_.data(),
                         [frame = frame_.data(), name = std::string(control.name)] {
                             if (frame->owner)
                                 frame->owner->clicked(name);
                         });
        widget = button;
        break;
    }
    case ControlKind::label: {
        // A label without a colour of its own follows the palette.
        auto* label = control.text_colour ? new ColouredLabel(text(control.caption), *control.text_colour, client)
                                          : new QLabel(text(control.caption), client);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case ControlKind::list_box: {
        auto* list = new ListBox(client);
        list->add_items(control.items);
        widget = list;
        break;
    }
    case ControlKind::combo_box: {
        auto* combo = new QComboBox(client);
        // Before anything asks for its interface, which is made once, named or not.
        combo->setAccessibleName(text(control.accessible_name));
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);  // typing changes the text, never the list
        for (std::string_view item : control.items)
            combo->addItem(text(item));
        combo->setCurrentIndex(-1);
        combo->setEditText(text(control.caption));
        widget = combo;
        break;
    }
    case ControlKind::picture_box: {
        auto* box = new PictureBox(pictures[control.picture], client);
        widget = box;
        break;
    }
    }

    widget->setObjectName(text(control.name));
    if (!control.accessible_name.empty())
        widget->setAccessibleName(text(control.accessible_name));
    QRect twips(control.left, control.top, control.width, control.height);
    if (auto* box = qobject_cast<PictureBox*>(widget); box && control.auto_size && !box->picture().isNull())
        twips.setSize(box->fitted_twips());
    placed_.emplace_back(widget, twips);
    widget->setFocusPolicy(control.tab_index >= 0 ? Qt::StrongFocus : Qt::NoFocus);
    widget->setEnabled(control.enabled);
    return widget;
}

QtWindow::~QtWindow()
{
    if (!frame_)
        return;
    frame_->owner = nullptr;
    const bool was_active = frame_->isActiveWindow();
    wayland::forget(*frame_);
    frame_->hide();
    // Without a window manager nobody else hands the keyboard on, and it
    // would be left with no window of the program.
    if (was_active) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other != frame_ && dynamic_cast<Frame*>(other) && static_cast<Frame*>(other)->owner &&
                other->isVisible() && !other->isMinimized()) {
                other->activateWindow();
                break;
            }
        }
    }
    frame_->deleteLater();  // we may be inside one of its own event handlers
}

void QtWindow::show()
{
    // Minimised by the window manager: there is no task-bar entry to bring it back by.
    if (frame_->isMinimized())
        frame_->setWindowState(frame_->windowState() & ~Qt::WindowMinimized);
    mapped_now_ = !frame_->isVisible();
    x11::show(*frame_);
    x11::fix_size(*frame_);
    wayland::fix_size(*frame_);
    if (!layout_in_taskbar_)
        wayland::skip_taskbar(*frame_);
    if (!shown_) {
        shown_ = true;
        if (first_focus_)
            first_focus_->setFocus(Qt::TabFocusReason);
    }
}

void QtWindow::bring_to_front()
{
    if (wayland::active()) {
        wayland::activate(*frame_);
        return;
    }
    // A raise of a window just mapped changes nothing, but on a loaded
    // machine it may reach the window manager after the user has clicked
    // another window, and take that one's place on top.
    if (!std::exchange(mapped_now_, false))
        frame_->raise();
    frame_->activateWindow();
}

void QtWindow::on_click(std::string_view name, Handler handler)
{
    handlers_.bind(name, std::move(handler));
}

void QtWindow::clicked(const std::string& name)
{
    handlers_.run(name);
}

void QtWindow::close_box()
{
    run_handler(close_handler_);
}

std::unique_ptr<Window> make_window(const Layout& layout, Pictures& pictures)
{
    return std::make_unique<QtWindow>(layout, pictures);
}

}  // namespace platform::qt
