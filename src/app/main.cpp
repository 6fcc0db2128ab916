#include <QApplication>

#include "app/start_up.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return varkel::app::RunProgram();
}
