// icon_export ICON.ico FOLDER NAME: writes every image of an icon file as
// FOLDER/<w>x<h>/apps/NAME.png, the layout of a desktop icon theme, so the
// installed program's menu entry shows the tray icon.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_export ICON.ico FOLDER NAME\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png");
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    int written = 0;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) break;
        const QImage image = reader.read();
        if (image.isNull() || image.width() != image.height()) continue;
        const QString size = QStringLiteral("%1x%1").arg(image.width());
        const QString apps = folder + QLatin1Char('/') + size + QStringLiteral("/apps");
        if (!QDir().mkpath(apps) || !image.save(apps + QLatin1Char('/') + name, "PNG")) {
            std::fprintf(stderr, "icon_export: cannot write %s\n", qPrintable(apps + QLatin1Char('/') + name));
            return 1;
        }
        ++written;
    }
    if (written == 0) {
        std::fprintf(stderr, "icon_export: no square image in %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }
    return 0;
}
