// varkel-skin-view: shows one skin description in a window as the program
// draws it, and prints the name of every control that is clicked.
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>
#include <iostream>

#include "skin_viewer.h"

int main(int argc, char** argv) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows a skin page of the Varkel keyboard utility so a skin author can check it.\n"
        "\n"
        "Every click on a control prints the control's name on standard output.\n"
        "Mouse and keys, on the control under the cursor:\n"
        "  left button       hover and pressed looks, click\n"
        "  right button, C   toggle the checked look\n"
        "  middle button, D  toggle the disabled look (also Shift + right button)\n"
        "  R                 back to rest: nothing checked, everything enabled\n"
        "  drag empty space  move the window (with --select: rubber-band selection)\n"
        "  Esc, Q            quit"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("description"),
                                 QStringLiteral("a skin description, e.g. skins/skin_config.ini; its images "
                                                "and the slider thumbs are read from the same folder"));
    QCommandLineOption names(QStringLiteral("names"), QStringLiteral("Caption every control with its name."));
    QCommandLineOption select(QStringLiteral("select"),
                              QStringLiteral("Drag on empty space selects controls, as on the keyboard page."));
    parser.addOption(names);
    parser.addOption(select);
    // The arguments are read before the window system is opened, so --help
    // and mistakes are answered also where there is no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "varkel-skin-view: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // Without an application object Qt cannot name the program in the usage line.
    const QString help = parser.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("varkel-skin-view"));
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s", qPrintable(help));
        return 0;
    }
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "%s", qPrintable(help));
        return 2;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("varkel-skin-view"));

    varkel::skinview::SkinViewer viewer(std::cout, {parser.isSet(names), parser.isSet(select)});
    QString error;
    if (!viewer.open(parser.positionalArguments().front(), error)) {
        std::fprintf(stderr, "varkel-skin-view: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& warning : viewer.warnings())
        std::fprintf(stderr, "varkel-skin-view: warning: %s\n", qPrintable(warning));
    viewer.show();
    viewer.activateWindow();
    viewer.setFocus();
    return app.exec();
}
