// The start-up floor: the least a Qt Widgets program does to put one window on the screen.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(640, 296);
    window.show();
    return QApplication::exec();
}
