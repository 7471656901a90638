// The smallest Qt Widgets window worth the name: one push button.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Qt button");
    QPushButton button("OK", &window);
    button.move(10, 10);
    window.resize(120, 50);
    window.show();
    return application.exec();
}
