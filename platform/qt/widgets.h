// The widgets of the backend that Qt has no ready-made class for, and what
// assistive technology is told of a combo box that has a name of its own.
#pragma once

#include <QAccessibleWidget>
#include <QComboBox>
#include <QFrame>
#include <QListWidget>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "platform/picture_box_edge.h"
#include "platform/window_system.h"

namespace platform::qt {

// A window's client area: the parent of every control, with the layout's
// lines painted on it.
class ClientArea : public QWidget {
    Q_OBJECT

public:
    ClientArea(std::span<const Line> lines, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Line> lines_;
};

// A list box whose arrow keys select the item they land on, also when there
// is only the one item the caret already stands on. Its first item is the
// focus item from the start, selected or not, and it is what assistive
// technology is told has the focus whenever the list gets it.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

    void add_items(std::span<const std::string_view> items);

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// A picture inside the sunken edge of picture_box_edge.h, both scaled to the
// window's logical DPI.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    PictureBox(QPixmap picture, QWidget* parent);

    const QPixmap& picture() const { return picture_; }
    // The picture and its edge, for a box that sizes itself to it.
    QSize fitted_twips() const;
    void place(QRect twips, int dpi);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QSize picture_size_;
    QMargins outer_band_;
};

// An editable combo box as Qt's own interface presents it (its drop-down
// list, then its text; expandable; opened and closed by its action), but
// named by its accessible name: on Linux Qt names a combo box by its text.
// The text stays its value.
class NamedComboBoxAccessible : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* combo);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override;
    QString localizedActionDescription(const QString& action) const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// The text given as the box's value text as well: a screen reader that takes
// the value from a text child only where it says it is single-line would
// otherwise read the name again, and Qt has no such state to give. Object
// attributes came with Qt 6.8.
class ValueTextComboBoxAccessible : public NamedComboBoxAccessible, public QAccessibleAttributesInterface {
public:
    using NamedComboBoxAccessible::NamedComboBoxAccessible;

    void* interface_cast(QAccessible::InterfaceType type) override;
    QList<QAccessible::Attribute> attributeKeys() const override;
    QVariant attributeValue(QAccessible::Attribute key) const override;
};
using ComboBoxAccessible = ValueTextComboBoxAccessible;
#else
using ComboBoxAccessible = NamedComboBoxAccessible;
#endif

QPixmap picture(Picture which);

}  // namespace platform::qt
