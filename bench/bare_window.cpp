// The yardstick for start-up: a bare Qt 6 window of the main window's size
// with a tray icon, and nothing else. Runs until it is told to end.
//
//   bare-window [WIDTH HEIGHT]
#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QCoreApplication::arguments();
    const int width = args.size() >= 3 ? args[1].toInt() : 1120;
    const int height = args.size() >= 3 ? args[2].toInt() : 870;

    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    QSystemTrayIcon tray{QIcon(pixmap)};
    tray.setToolTip(QStringLiteral("bare window"));
    tray.show();

    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
