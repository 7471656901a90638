// What only the Qt backend can show: window flags, accessibility, the
// pixels of the lines, the pictures, the message box's make-up and the real
// event loop. The behaviour suite in tests/ui covers the rest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "about/form2_layout.h"
#include "app/project1.h"
#include "main_window/form1_layout.h"
#include "platform/qt/layout_scale.h"
#include "platform/qt/qt_window_system.h"
#include "platform/qt/widgets.h"
#include "tests/forms/fakes.h"
#include "tests/handler_names.h"
#include "tests/layout_pixels.h"
#include "tests/wcag.h"

// Readable failures for Qt's geometry.
void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

void PrintTo(const QSize& s, std::ostream* os)
{
    *os << s.width() << "x" << s.height();
}

namespace {

#include "app/icons/about.xpm"
#include "app/icons/talvane.xpm"

constexpr const char* main_window = "Talvane 5.01";
constexpr const char* about_box = "About Talvane 5.01";

QString q(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QWidget* window_titled(const char* caption)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == QLatin1String(caption))
            return widget;
    return nullptr;
}

class QtBackend : public testing::Test {
protected:
    void SetUp() override
    {
        app.show<Form1>();
        app.show<Form2>();
        QCoreApplication::processEvents();
        main = window_titled(main_window);
        about = window_titled(about_box);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(about, nullptr);
    }

    void TearDown() override
    {
        app.unload<Form1>();
        app.unload<Form2>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QWidget* window(const platform::Layout& layout) const { return &layout == &form1_layout::layout ? main : about; }

    platform::qt::QtWindowSystem windows;
    fakes::FakeRegistry registry;
    fakes::FakeProcesses processes;
    fakes::FakeFiles files;
    platform::Services services{windows, registry, processes, files};
    Project1 app{services};
    QWidget* main = nullptr;
    QWidget* about = nullptr;
};

struct WindowCase {
    const platform::Layout* layout;
    Qt::WindowType type;  // Qt::Tool keeps a window out of the task bar
};

void PrintTo(const WindowCase& c, std::ostream* os)
{
    *os << c.layout->caption;
}

class Windows : public QtBackend, public testing::WithParamInterface<WindowCase> {};

TEST_P(Windows, FixedSizeWithACloseBoxAndNoMinimiseOrMaximise)
{
    QWidget* frame = window(*GetParam().layout);
    const Qt::WindowFlags flags = frame->windowFlags();
    EXPECT_EQ(frame->windowType(), GetParam().type);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << "without it the window system adds its default buttons";
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(frame->minimumSize(), frame->size());
    EXPECT_EQ(frame->maximumSize(), frame->size());
}

TEST_P(Windows, WithoutAnOwner)
{
    QWidget* frame = window(*GetParam().layout);
    EXPECT_EQ(frame->parentWidget(), nullptr);
    ASSERT_NE(frame->windowHandle(), nullptr);
    EXPECT_EQ(frame->windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(frame->windowModality(), Qt::NonModal);
}

TEST_P(Windows, CentredOnTheScreen)
{
    if (!platform::qt::can_place_windows())
        GTEST_SKIP() << "on Wayland the compositor places the windows; a client cannot";
    QWidget* frame = window(*GetParam().layout);
    const QRect area = frame->screen()->availableGeometry();
    const QRect outer = frame->frameGeometry();
    SCOPED_TRACE("frame " + std::to_string(outer.width()) + "x" + std::to_string(outer.height()) + " on " +
                 std::to_string(area.width()) + "x" + std::to_string(area.height()));
    // Larger than the area along a side (the main window, over 500 pixels
    // wide, on the offscreen screen of 400 at QT_SCALE_FACTOR=2), the frame
    // starts at the area's edge, where its title bar can be reached.
    if (outer.width() > area.width())
        EXPECT_EQ(outer.left(), area.left());
    else
        EXPECT_LE(std::abs(outer.center().x() - area.center().x()), 1) << outer.center().x();
    if (outer.height() > area.height())
        EXPECT_EQ(outer.top(), area.top());
    else
        EXPECT_LE(std::abs(outer.center().y() - area.center().y()), 1) << outer.center().y();
}

// Where the compositor places windows, Qt would report any place the program
// asked for as though the window were there.
TEST_P(Windows, LeftWhereTheCompositorPutsThem)
{
    if (platform::qt::can_place_windows())
        GTEST_SKIP() << "this window system lets the program place its windows";
    EXPECT_FALSE(window(*GetParam().layout)->testAttribute(Qt::WA_Moved));
}

TEST_P(Windows, CarryTheApplicationIcon)
{
    const QImage expected = QPixmap(talvane_xpm).toImage().convertToFormat(QImage::Format_ARGB32);
    const QIcon icon = window(*GetParam().layout)->windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32), expected);
}

// The client areas in device pixels at each screen scale the suites run at,
// worked out by hand: 7575 x 5025 and 5730 x 3555 twips, 15 to the
// device-independent pixel.
struct ScaleRow {
    double scale;
    QSize main, about;
};

constexpr ScaleRow device_pixels[] = {
    {1.0, {505, 335}, {382, 237}},
    {2.0, {1010, 670}, {764, 474}},
};

TEST_P(Windows, ScaledByTheDevicePixelRatioOfTheScreen)
{
    // Run once as it is and once with QT_SCALE_FACTOR=2, or on a screen whose
    // scale TALVANE_EXPECTED_SCALE names.
    double scale = 1.0;
    for (const char* name : {"QT_SCALE_FACTOR", "TALVANE_EXPECTED_SCALE"})
        if (qEnvironmentVariableIsSet(name))
            scale = qEnvironmentVariable(name).toDouble();
    const ScaleRow* row = nullptr;
    for (const ScaleRow& candidate : device_pixels)
        if (candidate.scale == scale)
            row = &candidate;
    ASSERT_NE(row, nullptr) << "no device pixels worked out for scale " << scale;
    QWidget* frame = window(*GetParam().layout);
    ASSERT_DOUBLE_EQ(frame->windowHandle()->devicePixelRatio(), scale);
    auto* client = frame->findChild<platform::qt::ClientArea*>();
    ASSERT_NE(client, nullptr);
    const bool is_main = GetParam().layout == &form1_layout::layout;
    EXPECT_EQ(client->size(), is_main ? device_pixels[0].main : device_pixels[0].about)
        << "device-independent pixels are those of 96 DPI";
    EXPECT_EQ(client->grab().size(), is_main ? row->main : row->about);
}

INSTANTIATE_TEST_SUITE_P(Both, Windows,
                         testing::Values(WindowCase{&form1_layout::layout, Qt::Window},
                                         WindowCase{&form2_layout::layout, Qt::Tool}),
                         [](const auto& info) { return info.index == 0 ? "MainWindow" : "AboutBox"; });

// A name of no button or menu item of the layout is the program's mistake,
// told as the window is made, not a click that would do nothing.
TEST_F(QtBackend, AHandlerNameTheLayoutLacksIsRefused)
{
    handler_names::expect_refused_where_the_layout_lacks_them(windows);
}

TEST_F(QtBackend, TheAboutPictureIsItsOwn)
{
    auto* box = about->findChild<platform::qt::PictureBox*>("picIcon");
    ASSERT_NE(box, nullptr);
    const QImage picture = box->picture().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(picture, QPixmap(about_xpm).toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(picture, QPixmap(talvane_xpm).toImage().convertToFormat(QImage::Format_ARGB32));
    auto* empty = main->findChild<platform::qt::PictureBox*>("Picture1");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->picture().isNull());
}

// --- Any DPI -------------------------------------------------------------------

// Run also with Qt's scaling off and the logical DPI raised (QT_FONT_DPI, or
// Xft.dpi on an X server, which TALVANE_EXPECTED_DPI then names), as on a
// desktop whose font DPI is set high: the layout grows with the font.
int expected_dpi()
{
    for (const char* name : {"TALVANE_EXPECTED_DPI", "QT_FONT_DPI"})
        if (const int dpi = qEnvironmentVariableIntValue(name); dpi > 0)
            return dpi;
    return 96;
}

QString shown_text(const QString& caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    return text;
}

QRect rect_of(const layout_pixels::Rect& r)
{
    return {r.left, r.top, r.width, r.height};
}

// The column of the hand-worked tables for the DPI this run is at.
int dpi_column(QWidget* frame)
{
    const int dpi = expected_dpi();
    EXPECT_EQ(frame->logicalDpiX(), dpi);
    const int column = layout_pixels::column(dpi);
    EXPECT_GE(column, 0) << "no pixels worked out for " << dpi << " DPI";
    return column;
}

TEST_P(Windows, LaidOutInPixelsOfTheLogicalDpi)
{
    QWidget* frame = window(*GetParam().layout);
    const int column = dpi_column(frame);
    ASSERT_GE(column, 0);
    const bool is_main = GetParam().layout == &form1_layout::layout;
    auto* client = frame->findChild<platform::qt::ClientArea*>();
    ASSERT_NE(client, nullptr);
    const layout_pixels::Size size = (is_main ? layout_pixels::main_client : layout_pixels::about_client)[column];
    EXPECT_EQ(client->size(), QSize(size.width, size.height));
    const std::span<const layout_pixels::ControlRow> rows =
        is_main ? std::span<const layout_pixels::ControlRow>(layout_pixels::main_controls)
                : std::span<const layout_pixels::ControlRow>(layout_pixels::about_controls);
    ASSERT_EQ(rows.size(), GetParam().layout->controls.size());
    for (const layout_pixels::ControlRow& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        auto* widget = client->findChild<QWidget*>(q(row.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(), rect_of(row.at[column]));
    }
}

// The box, its edge and the picture add up to the box at every DPI, and the
// edge is drawn in its two bands.
TEST_F(QtBackend, ThePictureAndItsEdgeAtTheLogicalDpi)
{
    const int column = dpi_column(about);
    ASSERT_GE(column, 0);
    const layout_pixels::PictureBoxRow& expected = layout_pixels::about_picture[column];
    auto* box = about->findChild<platform::qt::PictureBox*>("picIcon");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size(), QSize(expected.box, expected.box));
    EXPECT_EQ(box->contentsRect(),
              QRect(expected.leading_edge, expected.leading_edge, expected.picture, expected.picture));

    const QImage image = box->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const QPalette& colours = box->palette();
    const QColor dark = colours.color(QPalette::Dark), shadow = colours.color(QPalette::Shadow);
    const QColor light = colours.color(QPalette::Light), midlight = colours.color(QPalette::Midlight);
    ASSERT_NE(dark, shadow);
    ASSERT_NE(light, midlight);
    // Across the middle, from each side inwards: the outer band, the inner band.
    const int middle = expected.box / 2, last = expected.box - 1;
    const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)).name(); };
    for (int i = 0; i < expected.leading_edge; ++i) {
        SCOPED_TRACE(i);
        const QColor& band = i < expected.leading_outer_band ? dark : shadow;
        EXPECT_EQ(at(i, middle), band.name()) << "left edge";
        EXPECT_EQ(at(middle, i), band.name()) << "top edge";
    }
    for (int i = 0; i < expected.trailing_edge; ++i) {
        SCOPED_TRACE(i);
        const QColor& band = i < expected.trailing_outer_band ? light : midlight;
        EXPECT_EQ(at(last - i, middle), band.name()) << "right edge";
        EXPECT_EQ(at(middle, last - i), band.name()) << "bottom edge";
    }
    // The picture fills what the edge leaves: its empty first row lies just
    // inside the edge, and the white patch about its pixel 12, 6 lands where
    // that scales to.
    EXPECT_EQ(at(middle, expected.leading_edge), colours.color(QPalette::Window).name());
    EXPECT_EQ(at(expected.leading_edge + 12 * expected.picture / 32, expected.leading_edge + 6 * expected.picture / 32),
              QColor(Qt::white).name());
}

// Each line, across the middle of its window: the pixels of its width in its
// ink, and the pixels on either side of it not.
TEST_P(Windows, LinesAtTheLogicalDpi)
{
    QWidget* frame = window(*GetParam().layout);
    const int column = dpi_column(frame);
    ASSERT_GE(column, 0);
    const bool is_main = GetParam().layout == &form1_layout::layout;
    auto* client = frame->findChild<platform::qt::ClientArea*>();
    ASSERT_NE(client, nullptr);
    const QImage image = client->grab().toImage();
    const double ratio = image.devicePixelRatio();
    const layout_pixels::Size size = (is_main ? layout_pixels::main_client : layout_pixels::about_client)[column];
    const std::span<const layout_pixels::LineRow> rows =
        is_main ? std::span<const layout_pixels::LineRow>(layout_pixels::main_lines)
                : std::span<const layout_pixels::LineRow>(layout_pixels::about_lines);
    for (const layout_pixels::LineRow& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        const platform::Line* line = nullptr;
        for (const platform::Line& candidate : GetParam().layout->lines)
            if (candidate.name == row.name)
                line = &candidate;
        ASSERT_NE(line, nullptr);
        const QColor ink = line->colour ? QColor(line->colour->red, line->colour->green, line->colour->blue)
                                        : client->palette().color(QPalette::WindowText);
        // In device pixels: `across` the line and `along` it.
        const auto at = [&](int across, int along) {
            const QPoint point = row.vertical ? QPoint(across, along) : QPoint(along, across);
            return image.pixelColor(point.x(), point.y()).name();
        };
        const int scale = int(ratio);
        const layout_pixels::Band band = row.at[column];
        const int middle = (row.vertical ? size.height : size.width) / 2 * scale;
        for (int i = 0; i < band.width; ++i)
            EXPECT_EQ(at((band.first + i) * scale, middle), ink.name()) << "pixel " << band.first + i;
        if (band.first > 0) {
            EXPECT_NE(at(band.first * scale - 1, middle), ink.name())
                << "pixel " << band.first - 1 << ", before the line";
        }
        EXPECT_NE(at((band.first + band.width) * scale, middle), ink.name())
            << "pixel " << band.first + band.width << ", after the line";
        // Its ends, where they fall inside the window.
        const layout_pixels::Run run = row.along[column];
        const int length = row.vertical ? size.height : size.width;
        const int across = band.first * scale;
        EXPECT_EQ(at(across, run.first * scale), ink.name()) << "first end at " << run.first;
        if (run.first > 0) {
            EXPECT_NE(at(across, run.first * scale - 1), ink.name()) << "before the first end, at " << run.first - 1;
        }
        const int last = std::min(run.end, length) - 1;
        EXPECT_EQ(at(across, (last + 1) * scale - 1), ink.name()) << "last pixel at " << last;
        if (run.end < length) {
            EXPECT_NE(at(across, run.end * scale), ink.name()) << "past the second end, at " << run.end;
        }
    }
}

// The DPI of the screen's own pixels: the logical DPI, and Qt's scale on top
// of it where QT_SCALE_FACTOR sets one or a compositor's scale is expected.
int expected_device_dpi()
{
    double scale = 1.0;
    for (const char* name : {"QT_SCALE_FACTOR", "TALVANE_EXPECTED_SCALE"})
        if (qEnvironmentVariableIsSet(name))
            scale = qEnvironmentVariable(name).toDouble();
    return qRound(expected_dpi() * scale);
}

// The client area as the window system shows it, in its own pixels: the X
// server's image of the window (the offscreen platform's). A Wayland
// compositor keeps its image to itself, so there the widgets' own painting.
QImage shown_client_area(QWidget* frame, QWidget* client)
{
    if (!platform::qt::can_place_windows())
        return client->grab().toImage();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(frame->windowHandle()));
    // Both windows are centred, one over the other, and the X server keeps
    // no image of what is covered.
    frame->raise();
    frame->repaint();
    const QPoint at = client->mapTo(frame, QPoint(0, 0));
    return frame->screen()->grabWindow(frame->winId(), at.x(), at.y(), client->width(), client->height()).toImage();
}

// What is drawn of each control with an outline of its own, in the window's
// own pixels (where Qt scales, by a factor that may not be whole): across its
// middle row and down its middle column, its outermost pixels are drawn and
// the ones just outside it are the window's background. Qt's scaling at 2.5
// drew List1 401 x 561 pixels where twips give 403 x 563, and a compositor's
// scale of 2 drew it 321 x 449 where 161 x 225 pixels of 96 DPI are 322 x 450.
void expect_drawn_at(QWidget* frame, const platform::Layout& layout, int dpi);

TEST_P(Windows, ControlsDrawnToThePixelsOfTheScreen)
{
    QWidget* frame = window(*GetParam().layout);
    const double ratio = frame->devicePixelRatioF();
    if (ratio != 1.0 && QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "under QT_SCALE_FACTOR the offscreen platform's image of a window is not in device "
                        "pixels (505 x 317 for a client area of 1010 x 670)";
    if (ratio != std::floor(ratio) && !platform::qt::can_place_windows())
        GTEST_SKIP() << "the compositor's scale is left to Qt, which places the controls in whole pixels of 96 DPI, "
                        "so not in whole pixels of the screen at "
                     << ratio << "; their places are checked in those";
    const int dpi = qRound(frame->logicalDpiX() * frame->devicePixelRatioF());
    ASSERT_EQ(dpi, expected_device_dpi())
        << "logical DPI " << frame->logicalDpiX() << " at scale " << frame->devicePixelRatioF();
    expect_drawn_at(frame, *GetParam().layout, dpi);
}

void expect_drawn_at(QWidget* frame, const platform::Layout& layout, int dpi)
{
    const int column = layout_pixels::column(dpi);
    ASSERT_GE(column, 0) << "no pixels worked out for " << dpi << " DPI";
    auto* client = frame->findChild<platform::qt::ClientArea*>();
    ASSERT_NE(client, nullptr);
    const QImage image = shown_client_area(frame, client);
    const layout_pixels::Size size =
        (&layout == &form1_layout::layout ? layout_pixels::main_client : layout_pixels::about_client)[column];
    ASSERT_EQ(image.size(), QSize(size.width, size.height));
    const std::string background = client->palette().color(QPalette::Window).name().toStdString();
    const auto at = [&](int x, int y) { return image.pixelColor(x, y).name().toStdString(); };
    const std::span<const layout_pixels::ControlRow> rows =
        &layout == &form1_layout::layout ? std::span<const layout_pixels::ControlRow>(layout_pixels::main_controls)
                                         : std::span<const layout_pixels::ControlRow>(layout_pixels::about_controls);
    int outlined = 0;
    for (const layout_pixels::ControlRow& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        auto* widget = client->findChild<QWidget*>(q(row.name));
        ASSERT_NE(widget, nullptr);
        if (qobject_cast<QLabel*>(widget))
            continue;  // text alone
        ++outlined;
        const layout_pixels::Rect& r = row.at[column];
        const int right = r.left + r.width - 1, bottom = r.top + r.height - 1;
        const int middle_x = r.left + r.width / 2, middle_y = r.top + r.height / 2;
        EXPECT_NE(at(r.left, middle_y), background) << "left edge at " << r.left;
        EXPECT_EQ(at(r.left - 1, middle_y), background) << "left of it, at " << r.left - 1;
        EXPECT_NE(at(right, middle_y), background) << "right edge at " << right;
        EXPECT_EQ(at(right + 1, middle_y), background) << "right of it, at " << right + 1;
        EXPECT_NE(at(middle_x, r.top), background) << "top edge at " << r.top;
        EXPECT_EQ(at(middle_x, r.top - 1), background) << "above it, at " << r.top - 1;
        EXPECT_NE(at(middle_x, bottom), background) << "bottom edge at " << bottom;
        EXPECT_EQ(at(middle_x, bottom + 1), background) << "below it, at " << bottom + 1;
    }
    EXPECT_GT(outlined, 0);
}

// Each text, measured in the font it is drawn in, within the room the control
// gives it.
TEST_P(Windows, NoCaptionIsCut)
{
    auto* client = window(*GetParam().layout)->findChild<platform::qt::ClientArea*>();
    ASSERT_NE(client, nullptr);
    int measured = 0;
    for (const platform::Control& control : GetParam().layout->controls) {
        SCOPED_TRACE(std::string(control.name));
        auto* widget = client->findChild<QWidget*>(q(control.name));
        ASSERT_NE(widget, nullptr);
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QFontMetrics metrics(button->font());
            EXPECT_LE(metrics.horizontalAdvance(shown_text(button->text())), room.width());
            EXPECT_LE(metrics.height(), room.height());
            ++measured;
        }
        else if (auto* label = qobject_cast<QLabel*>(widget)) {
            const QRect room = label->contentsRect();
            const QRect text = QFontMetrics(label->font())
                                   .boundingRect(QRect(0, 0, room.width(), 100000),
                                                 int(label->alignment()) | Qt::TextWordWrap, label->text());
            EXPECT_LE(text.width(), room.width());
            EXPECT_LE(text.height(), room.height()) << "the wrapped text is cut at the bottom";
            ++measured;
        }
        else if (auto* list = qobject_cast<QListWidget*>(widget)) {
            ASSERT_GT(list->count(), 0);
            EXPECT_LE(list->sizeHintForColumn(0), list->viewport()->width());
            EXPECT_LE(list->sizeHintForRow(0), list->viewport()->height());
            const QFontMetrics metrics(list->font());
            EXPECT_LE(metrics.horizontalAdvance(list->item(0)->text()), list->visualItemRect(list->item(0)).width());
            ++measured;
        }
        else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QLineEdit* edit = combo->lineEdit();
            ASSERT_NE(edit, nullptr);
            const QFontMetrics metrics(edit->font());
            // A line edit keeps two pixels clear at each side of its text.
            EXPECT_LE(metrics.horizontalAdvance(edit->text()) + 4, edit->contentsRect().width());
            EXPECT_LE(metrics.height(), edit->contentsRect().height());
            ++measured;
        }
    }
    EXPECT_GT(measured, 0);
}

// --- Accessibility -----------------------------------------------------------

QString without_ampersand(std::string_view caption)
{
    QString text = q(caption);
    text.remove(QLatin1Char('&'));
    return text;
}

TEST_F(QtBackend, ControlsReachScreenReadersWithTheirCaptionAndState)
{
    for (const platform::Layout* layout : {&form1_layout::layout, &form2_layout::layout}) {
        for (const platform::Control& control : layout->controls) {
            SCOPED_TRACE(std::string(control.name));
            auto* widget = window(*layout)->findChild<QWidget*>(q(control.name));
            ASSERT_NE(widget, nullptr);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->state().disabled, !control.enabled);
            if (control.kind == platform::ControlKind::button || control.kind == platform::ControlKind::label) {
                EXPECT_EQ(accessible->text(QAccessible::Name), without_ampersand(control.caption));
            }
            if (control.kind == platform::ControlKind::button) {
                EXPECT_EQ(accessible->role(), QAccessible::Button);
            }
        }
    }
}

// Names that are on no screen, and the kind of each window, as assistive
// technology asks Qt for them.
TEST_F(QtBackend, ControlsWithoutACaptionAreNamedAndEachWindowIsOfItsKind)
{
    struct Named {
        const char* window;
        const char* control;
        QAccessible::Role role;
        const char* name;
    };
    const Named named[] = {
        {main_window, "List1", QAccessible::List, "Contacts"},
        {main_window, "Picture1", QAccessible::Canvas, "Video"},
        {main_window, "Combo1", QAccessible::ComboBox, "Conference server"},
        {about_box, "picIcon", QAccessible::Graphic, "Talvane"},
    };
    for (const Named& c : named) {
        SCOPED_TRACE(c.control);
        auto* widget = window_titled(c.window)->findChild<QWidget*>(c.control);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->role(), c.role);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name);
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(main)->role(), QAccessible::Window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(about)->role(), QAccessible::Dialog);
}

// The server box's text is its value, whatever it holds; its name stays.
TEST_F(QtBackend, ServerBoxKeepsItsNameAndHasItsTextAsValue)
{
    auto* combo = main->findChild<QComboBox*>("Combo1");
    ASSERT_NE(combo, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo);
    ASSERT_NE(accessible, nullptr);
    // On Qt 6.8 and later also as its value text attribute, which a screen
    // reader takes before a text field that does not say it is single-line.
    const auto expect_value = [accessible](const QString& text) {
        EXPECT_EQ(accessible->text(QAccessible::Value), text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QAccessibleAttributesInterface* attributes = accessible->attributesInterface();
        ASSERT_NE(attributes, nullptr);
        EXPECT_TRUE(attributes->attributeKeys().contains(QAccessible::Attribute::Custom));
        const auto custom = attributes->attributeValue(QAccessible::Attribute::Custom).value<QHash<QString, QString>>();
        EXPECT_EQ(custom.value("valuetext", "(none)"), text);
#endif
    };
    expect_value("Server");
    combo->setCurrentIndex(1);
    expect_value("conference2.example.org");
    combo->setEditText("typed");
    expect_value("typed");
    EXPECT_EQ(accessible->text(QAccessible::Name), "Conference server");
    // Its drop-down list with both presets, then its text.
    ASSERT_EQ(accessible->childCount(), 2);
    EXPECT_EQ(accessible->child(0)->role(), QAccessible::List);
    EXPECT_EQ(accessible->child(0)->childCount(), 2);
    EXPECT_EQ(accessible->child(1)->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->indexOfChild(accessible->child(1)), 1);
    EXPECT_TRUE(accessible->state().expandable);
    EXPECT_FALSE(accessible->state().expanded);
}

// The list's one item is its focus item from the start, and not selected.
TEST_F(QtBackend, ContactListHasItsItemAsFocusItemWithNothingSelected)
{
    auto* list = main->findChild<QListWidget*>("List1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(QtBackend, MenuEntriesReachScreenReadersWithoutTheAmpersand)
{
    auto* bar = main->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(accessible, nullptr);
    ASSERT_EQ(accessible->childCount(), 2);
    const QStringList titles = {"File", "Help"};
    const QStringList items = {"Exit", "About"};
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* menu = accessible->child(i);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->text(QAccessible::Name), titles[i]);
        // The entries live in the popup, which is reached through the action.
        auto* popup = bar->actions()[i]->menu();
        ASSERT_NE(popup, nullptr);
        QAccessibleInterface* popup_accessible = QAccessible::queryAccessibleInterface(popup);
        ASSERT_EQ(popup_accessible->childCount(), 1);
        EXPECT_EQ(popup_accessible->child(0)->text(QAccessible::Name), items[i]);
    }
}

// --- Lines ---------------------------------------------------------------------

enum class Ink { window_text, background, grey, white };

struct PixelCase {
    const char* where;
    const platform::Layout* layout;
    int x, y;  // device-independent pixels in the client area
    Ink ink;
};

void PrintTo(const PixelCase& c, std::ostream* os)
{
    *os << c.where;
}

class Pixels : public QtBackend, public testing::WithParamInterface<PixelCase> {};

TEST_P(Pixels, LinesAreDrawnWhereAndHowTheTablesSay)
{
    const PixelCase& c = GetParam();
    auto* client = window(*c.layout)->findChild<platform::qt::ClientArea*>();
    ASSERT_NE(client, nullptr);
    const QImage image = client->grab().toImage();
    const double ratio = image.devicePixelRatio();
    QColor expected;
    switch (c.ink) {
    case Ink::window_text:
        expected = client->palette().color(QPalette::WindowText);
        break;
    case Ink::background:
        expected = client->palette().color(QPalette::Window);
        break;
    case Ink::grey:
        expected = QColor(128, 128, 128);
        break;
    case Ink::white:
        expected = QColor(255, 255, 255);
        break;
    }
    // Every device pixel of the logical one.
    for (int dy = 0; dy < int(ratio); ++dy)
        for (int dx = 0; dx < int(ratio); ++dx)
            EXPECT_EQ(image.pixelColor(int(c.x * ratio) + dx, int(c.y * ratio) + dy).name(), expected.name())
                << "device pixel +" << dx << ",+" << dy;
}

const platform::Layout* const main_layout = &form1_layout::layout;
const platform::Layout* const about_layout = &form2_layout::layout;

INSTANTIATE_TEST_SUITE_P(Both, Pixels,
                         testing::Values(
                             // Line1: the vertical divider at 2640 twips, down to the clipped bottom edge.
                             PixelCase{"Line1Top", main_layout, 176, 1, Ink::window_text},
                             PixelCase{"Line1Middle", main_layout, 176, 150, Ink::window_text},
                             PixelCase{"Line1AtTheBottomEdge", main_layout, 176, 334, Ink::window_text},
                             PixelCase{"LeftOfLine1", main_layout, 175, 150, Ink::background},
                             PixelCase{"RightOfLine1", main_layout, 177, 150, Ink::background},
                             // Line2 at 4080 twips, from the divider to the right edge.
                             PixelCase{"Line2Start", main_layout, 176, 272, Ink::window_text},
                             PixelCase{"Line2Middle", main_layout, 380, 272, Ink::window_text},
                             PixelCase{"Line2End", main_layout, 503, 272, Ink::window_text},
                             PixelCase{"AboveLine2", main_layout, 380, 271, Ink::background},
                             PixelCase{"BelowLine2", main_layout, 380, 273, Ink::background},
                             PixelCase{"LeftOfLine2", main_layout, 172, 272, Ink::background},
                             // Line3 along the top edge.
                             PixelCase{"Line3Start", main_layout, 0, 0, Ink::window_text},
                             PixelCase{"Line3End", main_layout, 503, 0, Ink::window_text},
                             PixelCase{"BelowLine3", main_layout, 60, 1, Ink::background},
                             // The About box's separator: grey at 2445 twips, white two pixels wide below it.
                             PixelCase{"GreyStart", about_layout, 6, 163, Ink::grey},
                             PixelCase{"GreyEnd", about_layout, 376, 163, Ink::grey},
                             PixelCase{"LeftOfGrey", about_layout, 5, 163, Ink::background},
                             PixelCase{"RightOfGrey", about_layout, 377, 163, Ink::background},
                             PixelCase{"AboveGrey", about_layout, 200, 162, Ink::background},
                             PixelCase{"WhiteStart", about_layout, 7, 164, Ink::white},
                             PixelCase{"WhiteSecondRow", about_layout, 200, 165, Ink::white},
                             PixelCase{"WhiteEnd", about_layout, 376, 165, Ink::white},
                             PixelCase{"LeftOfWhite", about_layout, 6, 164, Ink::background},
                             PixelCase{"BelowWhite", about_layout, 200, 166, Ink::background}),
                         [](const auto& info) { return std::string(info.param.where); });

// --- Schemes -------------------------------------------------------------------

// A palette as a user's theme gives it; the colours not named follow from
// these as Qt makes them.
struct Palette {
    QColor window, text, dark, light;
};

QPalette palette_of(const Palette& p)
{
    QPalette palette(p.text, p.window, p.light, p.dark, p.dark, p.text, p.text, p.window, p.window);
    return palette;
}

// What each text and line must be drawn in, worked out by hand from the
// palette and WCAG 2's ratio (4.5:1 for text, 3:1 for a line): the
// description's black where it can be read, else the palette's text colour;
// the separator's grey and white where one of them can be seen on the
// window colour, else the palette's dark and light, else its text colour in
// the dark one's place. No colour: the palette's own, for the ordinary one.
struct SchemeCase {
    const char* name;
    std::optional<Palette> palette;  // none: the style's own
    QColor description, labels, grey_line, white_line, main_lines;
    bool while_running;
};

void PrintTo(const SchemeCase& c, std::ostream* os)
{
    *os << c.name << (c.while_running ? ", while running" : ", before the windows are made");
}

std::string name(const QColor& c)
{
    return c.name().toStdString();
}

wcag::Colour wcag_of(const QColor& c)
{
    return {c.red(), c.green(), c.blue()};
}

// The pixel of `area` (device pixels) that stands out most from `background`.
QColor strongest_ink(const QImage& image, const QRect& area, const QColor& background)
{
    QColor best = background;
    double best_ratio = 1.0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const double ratio = wcag::ratio(wcag_of(pixel), wcag_of(background));
            if (ratio > best_ratio) {
                best_ratio = ratio;
                best = pixel;
            }
        }
    return best;
}

// Whole pixels of ink, so that a text's own colour is there to be found.
void whole_pixel_text(QWidget* frame)
{
    for (QLabel* label : frame->findChildren<QLabel*>()) {
        QFont font = label->font();
        font.setStyleStrategy(QFont::NoAntialias);
        label->setFont(font);
    }
}

QColor expected_colour(const QColor& given, QPalette::ColorRole role)
{
    return given.isValid() ? given : QApplication::palette().color(role);
}

// Counts the paint events of the widgets it watches.
class PaintWatch : public QObject {
public:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        painted_[widget] = false;
    }
    void clear()
    {
        for (auto& [widget, painted] : painted_)
            painted = false;
    }
    bool all_painted() const
    {
        return std::all_of(painted_.begin(), painted_.end(), [](const auto& entry) { return entry.second; });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            if (auto found = painted_.find(object); found != painted_.end())
                found->second = true;
        return false;
    }

private:
    std::map<QObject*, bool> painted_;
};

class Schemes : public QtBackend, public testing::WithParamInterface<SchemeCase> {
protected:
    void SetUp() override
    {
        ordinary_ = QApplication::palette();
        const SchemeCase& c = GetParam();
        // While running, the scheme changes from another one: the ordinary
        // one comes back from black.
        const Palette from_black{QColor(0, 0, 0), QColor(255, 255, 255), QColor(128, 128, 128), QColor(255, 255, 255)};
        if (!c.while_running && c.palette)
            QApplication::setPalette(palette_of(*c.palette));
        else if (c.while_running && !c.palette)
            QApplication::setPalette(palette_of(from_black));
        QtBackend::SetUp();
        // Set before the change, which must repaint the labels itself.
        for (QWidget* frame : {main, about}) {
            whole_pixel_text(frame);
            for (QLabel* label : frame->findChildren<QLabel*>())
                paints_.watch(label);
            paints_.watch(frame->findChild<platform::qt::ClientArea*>());
        }
        QCoreApplication::processEvents();
        if (c.while_running) {
            paints_.clear();
            QApplication::setPalette(c.palette ? palette_of(*c.palette) : ordinary_);
            // Qt paints on the window system's next frame.
            ASSERT_TRUE(QTest::qWaitFor([this] { return paints_.all_painted(); }, 10000))
                << "not every label and client area was painted again";
        }
    }

    void TearDown() override
    {
        QtBackend::TearDown();
        QApplication::setPalette(ordinary_);
    }

    QPalette ordinary_;
    PaintWatch paints_;
};

// Every label's strongest pixel in the colour worked out for it, at 4.5:1 on
// the window colour it is drawn on; every line in its colour, the main
// window's at 3:1 and at least one of the separator's.
void expect_drawn_in(const SchemeCase& c, QWidget* main, QWidget* about)
{
    const QColor window = QApplication::palette().color(QPalette::Window);
    for (QWidget* frame : {main, about}) {
        SCOPED_TRACE(frame->windowTitle().toStdString());
        const int column = dpi_column(frame);
        ASSERT_GE(column, 0);
        auto* client = frame->findChild<platform::qt::ClientArea*>();
        ASSERT_NE(client, nullptr);
        // After a change, what the window shows: the offscreen platform's image
        // of it is what the program repainted (not in device pixels where Qt
        // scales). Elsewhere the widgets' own painting.
        const bool shown = c.while_running && QGuiApplication::platformName() == QLatin1String("offscreen") &&
                           frame->devicePixelRatioF() == 1.0;
        const QPoint at = client->mapTo(frame, QPoint(0, 0));
        const QImage image =
            shown ? frame->screen()->grabWindow(frame->winId(), at.x(), at.y(), client->width(), client->height()).toImage()
                  : client->grab().toImage();
        ASSERT_EQ(image.size(), client->size() * image.devicePixelRatio());
        const int scale = int(image.devicePixelRatio());
        EXPECT_EQ(name(image.pixelColor(1, image.height() - 2)), name(window)) << "the window's background";

        for (QLabel* label : client->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->objectName().toStdString());
            const QRect area(label->geometry().topLeft() * scale, label->size() * scale);
            const QColor ink = strongest_ink(image, area, window);
            const QColor want = label->objectName() == "lblDescription" ? expected_colour(c.description, QPalette::WindowText)
                                                                        : expected_colour(c.labels, QPalette::WindowText);
            EXPECT_EQ(name(ink), name(want)) << "the strongest pixel";
            EXPECT_GE(wcag::ratio(wcag_of(ink), wcag_of(window)), wcag::text) << "text " << name(ink) << " on "
                                                                              << name(window);
        }

        const bool is_main = frame == main;
        const std::span<const layout_pixels::LineRow> rows =
            is_main ? std::span<const layout_pixels::LineRow>(layout_pixels::main_lines)
                    : std::span<const layout_pixels::LineRow>(layout_pixels::about_lines);
        const layout_pixels::Size size = (is_main ? layout_pixels::main_client : layout_pixels::about_client)[column];
        double best_separator = 1.0;
        for (const layout_pixels::LineRow& row : rows) {
            SCOPED_TRACE(std::string(row.name));
            const int across = row.at[column].first * scale;
            const int along = (row.vertical ? size.height : size.width) / 2 * scale;
            const QColor ink = row.vertical ? image.pixelColor(across, along) : image.pixelColor(along, across);
            QColor want = expected_colour(c.main_lines, QPalette::WindowText);
            if (row.name == "Line1(1)")
                want = c.grey_line;
            else if (row.name == "Line1(0)")
                want = c.white_line;
            EXPECT_EQ(name(ink), name(want));
            const double ratio = wcag::ratio(wcag_of(ink), wcag_of(window));
            if (is_main) {
                EXPECT_GE(ratio, wcag::line) << name(ink) << " on " << name(window);
            }
            else {
                best_separator = std::max(best_separator, ratio);
            }
        }
        if (!is_main) {
            EXPECT_GE(best_separator, wcag::line) << "neither of the separator's lines is seen";
        }
    }
}

TEST_P(Schemes, EveryTextReadAndEveryLineSeenOnTheDrawnPixels)
{
    expect_drawn_in(GetParam(), main, about);
}

const QColor black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128), none;

// clang-format off
// The ordinary palette: the exact colours of the layout. Black high contrast:
// grey 5.3:1 on black, kept. White: black 21:1, grey 3.9:1, kept. GTK's
// HighContrastInverse, #2f2f2f: black 1.6:1, so the text colour; grey 3.4:1,
// kept. A classic grey face, #c0c0c0: grey 2.2:1 and white 1.8:1, the
// palette's dark and light the same, so the text colour for the grey.
const SchemeCase scheme_cases[] = {
    {"ordinary",            std::nullopt,                                                 black, none,  grey,  white, none,  false},
    {"ordinary",            std::nullopt,                                                 black, none,  grey,  white, none,  true},
    {"black",               Palette{black, white, grey, white},                           white, white, grey,  white, white, false},
    {"black",               Palette{black, white, grey, white},                           white, white, grey,  white, white, true},
    {"white",               Palette{white, black, grey, QColor(192, 192, 192)},           black, black, grey,  white, black, false},
    {"white",               Palette{white, black, grey, QColor(192, 192, 192)},           black, black, grey,  white, black, true},
    {"dark grey",           Palette{QColor(0x2f, 0x2f, 0x2f), white, QColor(0x1e, 0x1e, 0x1e), QColor(0x50, 0x50, 0x50)},
                                                                                          white, white, grey,  white, white, true},
    {"classic grey face",   Palette{QColor(192, 192, 192), black, grey, white},           black, black, black, white, black, true},
};
// clang-format on

// A platform theme's palette at the start, as a user sets one with qt6ct:
// tests/qt/CMakeLists.txt gives the theme and names the scheme it holds.
class ThemeAtTheStart : public QtBackend {
protected:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("TALVANE_EXPECTED_SCHEME"))
            GTEST_SKIP() << "run by ctest under the qt6ct theme, which names its scheme";
        QtBackend::SetUp();
        whole_pixel_text(main);
        whole_pixel_text(about);
        QCoreApplication::processEvents();
    }
};

TEST_F(ThemeAtTheStart, EveryTextReadAndEveryLineSeenOnTheDrawnPixels)
{
    const QString wanted = qEnvironmentVariable("TALVANE_EXPECTED_SCHEME");
    const SchemeCase* c = nullptr;
    for (const SchemeCase& candidate : scheme_cases)
        if (wanted == QLatin1String(candidate.name) && !candidate.while_running)
            c = &candidate;
    ASSERT_NE(c, nullptr) << "no scheme " << wanted.toStdString();
    ASSERT_TRUE(c->palette);
    EXPECT_EQ(name(QApplication::palette().color(QPalette::Window)), name(c->palette->window))
        << "the theme's palette was not taken";
    EXPECT_EQ(name(QApplication::palette().color(QPalette::WindowText)), name(c->palette->text));
    expect_drawn_in(*c, main, about);
}

INSTANTIATE_TEST_SUITE_P(Palettes, Schemes, testing::ValuesIn(scheme_cases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + (info.param.while_running ? "_while_running" : "_before");
});

// --- Message box -----------------------------------------------------------------

TEST(QtMessageBox, PlainTextOneOkNoIconModalToTheApplication)
{
    platform::qt::QtWindowSystem windows;
    QObject scope;  // takes pending timers with it when the test ends
    bool seen = false;
    QTimer::singleShot(0, &scope, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_EQ(box->windowTitle(), "Talvane");
        EXPECT_EQ(box->text(), "<b>Not</b> bold & plain");
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButton(box->buttons().front()), QMessageBox::Ok);
        EXPECT_TRUE(box->buttons().front()->icon().isNull());
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), "Talvane");
        box->button(QMessageBox::Ok)->click();
    });
    QTimer::singleShot(5000, &scope, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    windows.message_box("Talvane", "<b>Not</b> bold & plain");
    EXPECT_TRUE(seen);
}

// --- The event loop --------------------------------------------------------------

// The real run, as the program has it: the About box (a tool window, which Qt
// leaves out when it looks for the last window) keeps it going after the main
// window has closed, and closing it ends the run.
TEST(QtEventLoop, EndsWhenTheShellSaysSoAndNotBefore)
{
    platform::qt::QtWindowSystem windows;
    fakes::FakeRegistry registry;
    fakes::FakeProcesses processes;
    fakes::FakeFiles files;
    platform::Services services{windows, registry, processes, files};
    Project1 app(services);
    QObject scope;  // takes pending timers with it when the test ends

    std::vector<std::string> steps;
    bool gave_up = false;
    QTimer::singleShot(0, &scope, [&] {
        app.show<Form2>();
        QTimer::singleShot(0, &scope, [&] {
            QWidget* main = window_titled(main_window);
            if (!main)
                return QCoreApplication::exit(2);
            main->windowHandle()->close();
            steps.push_back("main closed");
            QTimer::singleShot(50, &scope, [&] {
                QWidget* about = window_titled(about_box);
                if (!about)
                    return QCoreApplication::exit(2);
                steps.push_back("about still open");
                about->windowHandle()->close();
                steps.push_back("about closed");
            });
        });
    });
    QTimer::singleShot(5000, &scope, [&] {
        gave_up = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(gave_up);
    EXPECT_THAT(steps, testing::ElementsAre("main closed", "about still open", "about closed"));
    EXPECT_EQ(app.loaded<Form1>(), nullptr);
    EXPECT_EQ(app.loaded<Form2>(), nullptr);
}

TEST(QtEventLoop, AQuitBeforeTheRunEndsTheRunAtOnce)
{
    platform::qt::QtWindowSystem windows;
    QObject scope;
    bool gave_up = false;
    QTimer::singleShot(2000, &scope, [&] {
        gave_up = true;
        QCoreApplication::exit(1);
    });
    windows.quit();
    EXPECT_EQ(windows.run(), 0);
    EXPECT_FALSE(gave_up);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Listing needs no display; ctest lists without the tests' environment.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    int qt_argc = 1;
    char name[] = "qt_tests";
    char* qt_argv[] = {name, nullptr};
    // Scaled as the program is.
    platform::qt::LayoutScale scale;
    QApplication application(qt_argc, qt_argv);
    scale.application_made();
    return RUN_ALL_TESTS();
}
