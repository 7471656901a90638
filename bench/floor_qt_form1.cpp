// The main window's menus and controls written straight against Qt Widgets,
// with nothing between: the least that this interface can cost in this
// toolkit. Geometry is the main window's, at 15 twips to the pixel.
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

#include "app/icons/talvane.xpm"

int main(int argc, char** argv)
{
    // Must exist before any widget or pixmap is made.
    QApplication application(argc, argv);

    // CustomizeWindowHint switches off the default title bar set, so only the hints listed here
    // apply: a title, a system menu and a close button, with no minimise or maximise.
    QMainWindow window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle("Talvane 5.01");
    window.setWindowIcon(QIcon(QPixmap(talvane_xpm)));
    // The layout was drawn for a small 8-point face: with the larger desktop
    // default the captions would not fit, and it would not be this window.
    QFont font = window.font();
    // A font sized in pixels reports -1 points, which the first test catches. So -1 and 10 both
    // become 8, while 7 stays 7.
    if (font.pointSizeF() <= 0 || font.pointSizeF() > 8)
        font.setPointSizeF(8);
    // Set on the window before the children are made; they inherit it from their parent.
    window.setFont(font);

    auto* file = window.menuBar()->addMenu("&File");
    // Closing the only window also ends the event loop, as Qt quits by default when the last
    // window closes.
    QObject::connect(file->addAction("E&xit"), &QAction::triggered, &window, &QWidget::close);
    auto* help = window.menuBar()->addMenu("&Help");
    help->addAction("A&bout");

    auto* client = new QWidget(&window);
    client->setFixedSize(505, 335);
    window.setCentralWidget(client);

    // exec runs a nested event loop and returns only when the box is dismissed. The box lives on
    // the stack, so it is gone after each message.
    auto message = [&window](const char* text) {
        QMessageBox box(QMessageBox::NoIcon, "Talvane", text, QMessageBox::Ok, &window);
        box.exec();
    };

    auto* list = new QListWidget(client);
    list->setGeometry(8, 8, 161, 225);
    list->addItem("Error. Not connected.");

    // The client widget owns each button through the parent pointer, so nothing here deletes them.
    auto button = [client](const char* caption, int x, int y, int w, int h, bool enabled) {
        auto* b = new QPushButton(caption, client);
        b->setGeometry(x, y, w, h);
        b->setEnabled(enabled);
        b->setAutoDefault(false);
        return b;
    };
    auto* dial = button("Dial", 8, 240, 65, 25, true);
    auto* hang_up = button("Hang Up", 104, 240, 65, 25, false);
    auto* add = button("Add To Friends", 8, 272, 161, 25, true);
    auto* picture = new QFrame(client);
    picture->setGeometry(184, 8, 313, 225);
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // A plain frame takes no keyboard focus by default; without this it could not hold its place
    // in the tab order below.
    picture->setFocusPolicy(Qt::StrongFocus);
    auto* connect = button("Connect", 184, 240, 65, 25, true);
    auto* disconnect = button("Disconnect", 256, 240, 65, 25, false);
    auto* listen = button("Listen", 432, 240, 65, 25, true);
    auto* speak = button("Speak", 360, 240, 65, 25, true);
    auto* ignore = button("Ignore", 8, 304, 65, 25, true);
    auto* unignore = button("UnIgnore", 104, 304, 65, 25, true);
    auto* combo = new QComboBox(client);
    combo->setGeometry(184, 280, 169, 21);
    combo->setEditable(true);
    combo->addItems({"conference1.example.net", "conference2.example.org"});
    // Comes after addItems, because filling an empty box selects its first entry and would put
    // that text in the edit field. It needs the editable box, since Server is not one of the
    // entries.
    combo->setEditText("Server");
    auto* server_connect = button("Connect", 360, 280, 65, 25, true);
    auto* server_disconnect = button("Disconnect", 432, 280, 65, 25, false);

    // These handlers capture message by reference, which holds because main stays in exec below
    // for as long as buttons can be clicked.
    QObject::connect(dial, &QPushButton::clicked, [&] { message("No name has Been Selected."); });
    QObject::connect(connect, &QPushButton::clicked, [&] { message("No one selected to Video Conference with."); });
    QObject::connect(server_connect, &QPushButton::clicked, [&] { message("Could Not Connect to server."); });

    QWidget* order[] = {list,   dial,  hang_up, add,      picture, connect,        disconnect,
                        listen, speak, ignore,  unignore, combo,   server_connect, server_disconnect};
    // Each call places the second widget right after the first, so the pairs must be linked from
    // front to back; 14 widgets make 13 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Draws the separators as frames one pixel thick. The vertical one at 176 falls between the
    // list, which ends at 8 + 161 = 169, and the picture at 184; its height of 400 is clipped by
    // the client's 335. The horizontal one at 272 falls between the buttons ending at 265 and the
    // combo box at 280.
    auto line = [client](int x, int y, int w, int h, QFrame::Shape shape) {
        auto* l = new QFrame(client);
        l->setGeometry(x, y, w, h);
        l->setFrameShape(shape);
        l->setFrameShadow(QFrame::Plain);
    };
    line(176, 0, 1, 400, QFrame::VLine);
    line(176, 272, 328, 1, QFrame::HLine);
    line(0, 0, 504, 1, QFrame::HLine);

    // The hint covers the fixed client area plus the menu bar, so it is taken only once both are
    // in place.
    window.setFixedSize(window.sizeHint());
    // Subtracting the window's own centre turns the screen's centre into a top-left corner. The
    // available geometry leaves out panels and taskbars.
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    list->setFocus();
    return application.exec();
}
