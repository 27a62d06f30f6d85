// The start-up peer: a plain Qt window program that starts, shows and paints
// its main window (a column of step buttons and a status text) and ends.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    for (int i = 1; i <= 8; ++i)
        column->addWidget(new QPushButton(QStringLiteral("Step %1").arg(i)));
    column->addWidget(new QLabel(QStringLiteral("No project open")));
    window.setCentralWidget(central);
    window.resize(640, 480);
    window.show();
    QApplication::processEvents();
    return 0;
}
