// Writes the default skin: skin_generator PROGRAM_FOLDER
// Descriptions and images go to PROGRAM_FOLDER/skins, the tray icons to
// PROGRAM_FOLDER itself.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "extra_images.h"
#include "pages.h"

// Builds every page, then writes the pages, three further sets of skin images and the tray icons
// in that order, stopping at the first failure. The QGuiApplication comes first because Qt needs
// it to draw text. Exit codes: 0 for success, 1 for a failed folder or write, 2 for a wrong
// argument count.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: skin_generator PROGRAM_FOLDER\n");
        return 2;
    }
    using namespace varkel::skinart;
    const QDir program(args.at(1));
    if (!program.mkpath(QStringLiteral("skins"))) {
        std::fprintf(stderr, "skin_generator: cannot create %s/skins\n", qPrintable(program.path()));
        return 1;
    }
    const QDir skins(program.filePath(QStringLiteral("skins")));
    QString error;
    bool ok = true;
    // Once ok is false, && skips every later write, so error keeps the message of the first
    // failure.
    for (const SkinPage& page : BuildAllPages()) ok = ok && page.write(skins, error);
    ok = ok && WriteThumbs(skins, error) && WriteColourAreaImages(skins, error) &&
         WriteRecordButtonImages(skins, error) && WriteTrayIcons(program, error);
    if (!ok) {
        std::fprintf(stderr, "skin_generator: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
