// A window of the tests that records keys the way the macro window does:
// through the program's key capture and the recorder, one line per key it
// accepts ("row down delay") into the file named by its argument.
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <fstream>
#include <string>

#include "macros/key_capture.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) return 2;
    const std::string file = argv[1];
    QWidget window;
    window.resize(200, 100);
    varkel::KeyCapture capture;
    capture.setHandler(
        [&](const varkel::KeyTransition& transition, bool) {
            if (const auto accepted = capture.recorder().accept(transition))
                std::ofstream(file, std::ios::app) << accepted->name << ' ' << (accepted->down ? "down" : "up") << ' '
                                                   << accepted->delay << '\n';
            return true;
        },
        [] { return true; });
    capture.setKeyCapture(true, true);
    window.show();
    return app.exec();
}
