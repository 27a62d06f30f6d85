#include "app/shell/program.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

// Placeholder main window until the real shell is in place.
int Loomwright_Main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Loomwright"));
    auto *label = new QLabel(QStringLiteral("Loomwright"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 480);
    window.show();
    return app.exec();
}
