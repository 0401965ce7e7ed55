// The start-up floor: the least a Qt Widgets program does to put one window on the screen with
// one line of text in it, so that its fonts are loaded as the program's are.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(640, 296);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Обследуемый"), &window));
    window.show();
    return QApplication::exec();
}
