/*
 * Draws and runs the widgets that need more than Qt's stock behaviour, and answers assistive
 * technology about a combo box. Painting starts from the design's measures, which the shared
 * geometry helpers turn into pixels for the DPI in use. The picture box works in two steps:
 * place() computes its margins, outer band and picture size, and painting only reads them back, so
 * place() has to run first and again when the DPI changes. The accessible classes keep no state of
 * their own and ask the combo box afresh at each call. Their child numbering is shared between
 * several methods and has to stay in step.
 */
#include "platform/qt/widgets.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "platform/line_geometry.h"
#include "platform/qt/colours.h"
#include "platform/qt/qt_window_system.h"

namespace platform::qt {

namespace {

#include "app/icons/about.xpm"
#include "app/icons/talvane.xpm"

}  // namespace

// The lines are copied, so the caller's span need not outlive the constructor.
ClientArea::ClientArea(std::span<const Line> lines, QWidget* parent)
    : QWidget(parent), lines_(lines.begin(), lines.end())
{
}

void ClientArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int dpi = dpi_of(*this);
    // The colours are worked out from the palette at each paint, so a change of colour scheme
    // shows with the next repaint. They run parallel to lines_: colours[i] belongs to lines_[i].
    const std::vector<Rgb> colours = line_colours(lines_, scheme_of(palette()));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const QColor colour = qcolor(colours[i]);
        const LinePixels drawn = line_pixels(lines_[i], dpi);
        if (drawn.band) {
            painter.fillRect(drawn.band->x, drawn.band->y, drawn.band->width, drawn.band->height, colour);
        }
        else {
            // A flat cap keeps a thick line from reaching past its end points, as Qt's default
            // square cap would.
            painter.setPen(QPen(colour, drawn.width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(drawn.from.x, drawn.from.y, drawn.to.x, drawn.to.y);
        }
    }
}

void ListBox::add_items(std::span<const std::string_view> items)
{
    // The length is passed along because a string_view need not end in a null character.
    for (std::string_view item : items)
        addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
    // NoUpdate makes the first item current without selecting it. A later call moves the current
    // item back to the first row and leaves the selection alone; an empty list gets no current
    // item.
    if (count() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

// Where Qt scales (a compositor's scale), the style draws the frame on the
// device pixels of its logical edges, which at the right and bottom are a
// pixel short of the list's last ones (321 x 449 for 322 x 450 at scale 2):
// it is drawn on the device pixels themselves. The corner between two
// scroll bars is the base class's to paint.
bool ListBox::event(QEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    if (event->type() != QEvent::Paint || ratio == 1.0 || frameShape() == QFrame::NoFrame ||
        (horizontalScrollBar()->isVisible() && verticalScrollBar()->isVisible()))
        return QListWidget::event(event);
    QPainter painter(this);
    // Undoes Qt's own scaling, so that one painter unit is one device pixel from here on.
    painter.scale(1 / ratio, 1 / ratio);
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect logical = option.rect;
    // Both corners are rounded from logical edges, then one is taken off because QRect's second
    // corner is inclusive. A list of 161 x 225 at scale 2 gives corners (0, 0) and (321, 449),
    // which is 322 x 450 device pixels.
    option.rect = QRect(QPoint(qRound(logical.x() * ratio), qRound(logical.y() * ratio)),
                        QPoint(qRound((logical.x() + logical.width()) * ratio) - 1,
                               qRound((logical.y() + logical.height()) * ratio) - 1));
    style()->drawControl(QStyle::CE_ShapedFrame, &option, &painter, this);
    // The base class is left out, or it would draw its own frame over this one. The items are not
    // affected: they are painted on the viewport, which has paint events of its own.
    return true;
}

// Qt tells of the focus item only when it changes while the list has the
// focus; a list that gets the focus back would be announced without it. Qt
// tells of the list's own focus after this event, so the item's comes on the
// next turn of the loop, to be the last word.
void ListBox::focusInEvent(QFocusEvent* event)
{
    QListWidget::focusInEvent(event);
    if (!QAccessible::isActive())
        return;
    // With the list as its context, the call is dropped if the list is destroyed before the loop
    // turns.
    QTimer::singleShot(0, this, [this] {
        // By now the focus may have moved on or the list may have been emptied.
        if (!hasFocus() || !currentIndex().isValid())
            return;
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(currentRow());
        QAccessible::updateAccessibility(&focus);
    });
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    // The base class goes first, so that currentItem() below is the item the key landed on. Where
    // the caret could not move, as with Home on the first row, the base class may have selected
    // nothing, and the item is selected here.
    QListWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (QListWidgetItem* item = currentItem(); item && !item->isSelected())
            item->setSelected(true);
        break;
    default:
        break;
    }
}

PictureBox::PictureBox(QPixmap picture, QWidget* parent) : QFrame(parent), picture_(std::move(picture))
{
    // The edge is drawn here, so that it grows with the DPI as the rest does.
    setFrameStyle(QFrame::NoFrame);
}

// The size is taken free of the pixmap's device pixel ratio: 64 pixels at ratio 2 count as 32. A
// null picture counts as 0 x 0, leaving what the helper adds for the edge.
QSize PictureBox::fitted_twips() const
{
    const QSize design = picture_.deviceIndependentSize().toSize();
    return {fitted_picture_box_twips(design.width()), fitted_picture_box_twips(design.height())};
}

void PictureBox::place(QRect twips, int dpi)
{
    const PictureBoxPixels box = picture_box_pixels(twips.width(), twips.height(), dpi);
    setGeometry(pixels_at_dpi(twips.x(), dpi), pixels_at_dpi(twips.y(), dpi), box.width, box.height);
    // The contents margins hold the whole edge, outer and inner band together; paintEvent() gets
    // the inner one by subtracting outer_band_.
    setContentsMargins(box.edge.left, box.edge.top, box.edge.right, box.edge.bottom);
    outer_band_ = QMargins(box.outer_band.left, box.outer_band.top, box.outer_band.right, box.outer_band.bottom);
    const QSize design = picture_.deviceIndependentSize().toSize();
    picture_size_ = QSize(design_pixels_at_dpi(design.width(), dpi), design_pixels_at_dpi(design.height(), dpi));
}

// The sunken edge of WinPanel whatever the style: dark over light outside,
// shadow over midlight inside.
void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QMargins edge = contentsMargins();
    // Bottom and right are filled first and top and left over them, so the top-right and
    // bottom-left corners take the top-left colour. QRect's right() is the last pixel inside: for
    // a width of 100 and a thickness of 2 the right band starts at 99 + 1 - 2 = 98.
    const auto band = [&](const QMargins& inset, const QMargins& thickness, const QColor& top_left,
                          const QColor& bottom_right) {
        const QRect r = rect().marginsRemoved(inset);
        painter.fillRect(r.left(), r.bottom() + 1 - thickness.bottom(), r.width(), thickness.bottom(), bottom_right);
        painter.fillRect(r.right() + 1 - thickness.right(), r.top(), thickness.right(), r.height(), bottom_right);
        painter.fillRect(r.left(), r.top(), r.width(), thickness.top(), top_left);
        painter.fillRect(r.left(), r.top(), thickness.left(), r.height(), top_left);
    };
    band({}, outer_band_, palette().color(QPalette::Dark), palette().color(QPalette::Light));
    band(outer_band_, edge - outer_band_, palette().color(QPalette::Shadow), palette().color(QPalette::Midlight));
    // The picture is stretched to the size place() computed, not to the contents rectangle, so a
    // larger box leaves the rest empty.
    if (!picture_.isNull())
        painter.drawPixmap(QRect(contentsRect().topLeft(), picture_size_), picture_);
}

NamedComboBoxAccessible::NamedComboBoxAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
{
}

// The list is child 0 and the line edit, if there is one, child 1; child() and indexOfChild() rely
// on the same order.
int NamedComboBoxAccessible::childCount() const
{
    return combo()->lineEdit() ? 2 : 1;
}

QAccessibleInterface* NamedComboBoxAccessible::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(combo()->view());
    if (index == 1 && combo()->lineEdit())
        return QAccessible::queryAccessibleInterface(combo()->lineEdit());
    return nullptr;
}

int NamedComboBoxAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // Children are matched by the object behind them, not by the interface's address.
    if (!child)
        return -1;
    if (child->object() == combo()->view())
        return 0;
    if (combo()->lineEdit() && child->object() == combo()->lineEdit())
        return 1;
    return -1;
}

// Takes screen coordinates. Only the line edit is found this way; null elsewhere leaves the hit to
// the combo box itself.
QAccessibleInterface* NamedComboBoxAccessible::childAt(int x, int y) const
{
    QLineEdit* edit = combo()->lineEdit();
    if (edit && edit->rect().contains(edit->mapFromGlobal(QPoint(x, y))))
        return child(1);
    return nullptr;
}

QString NamedComboBoxAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        // An empty accessible name falls through to Qt's own naming below.
        if (!combo()->accessibleName().isEmpty())
            return combo()->accessibleName();
        break;
    case QAccessible::Value:
        // Text typed into the line edit counts as the value even if it matches no item.
        return combo()->lineEdit() ? combo()->lineEdit()->text() : combo()->currentText();
    default:
        break;
    }
    return QAccessibleWidget::text(t);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
void* ValueTextComboBoxAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast matters: with two base classes the attributes part lies at another address than the
    // object's start, and a void pointer could not be adjusted afterwards.
    if (type == QAccessible::AttributesInterface)
        return static_cast<QAccessibleAttributesInterface*>(this);
    return NamedComboBoxAccessible::interface_cast(type);
}

QList<QAccessible::Attribute> ValueTextComboBoxAccessible::attributeKeys() const
{
    return {QAccessible::Attribute::Custom};
}

QVariant ValueTextComboBoxAccessible::attributeValue(QAccessible::Attribute key) const
{
    if (key != QAccessible::Attribute::Custom)
        return {};
    return QVariant::fromValue(QHash<QString, QString>{{QStringLiteral("valuetext"), text(QAccessible::Value)}});
}
#endif

QAccessible::State NamedComboBoxAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    // The same test decides in doAction() whether to open or close.
    state.expanded = combo()->view()->isVisible();
    return state;
}

QStringList NamedComboBoxAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

QString NamedComboBoxAccessible::localizedActionDescription(const QString& action) const
{
    if (action == showMenuAction() || action == pressAction())
        return QComboBox::tr("Open the combo box selection popup");
    return {};
}

// Both actions toggle the drop-down list; an unknown action is ignored.
void NamedComboBoxAccessible::doAction(const QString& action)
{
    if (action != showMenuAction() && action != pressAction())
        return;
    if (combo()->view()->isVisible())
        combo()->hidePopup();
    else
        combo()->showPopup();
}

QStringList NamedComboBoxAccessible::keyBindingsForAction(const QString&) const
{
    return {};
}

// Picture::none gives a null pixmap, which PictureBox leaves undrawn. The switch has no default,
// so a compiler can warn of a new enumerator left out.
QPixmap picture(Picture which)
{
    switch (which) {
    case Picture::application_icon:
        return QPixmap(talvane_xpm);
    case Picture::about_picture:
        return QPixmap(about_xpm);
    case Picture::none:
        break;
    }
    return {};
}

}  // namespace platform::qt
