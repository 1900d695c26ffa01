// The module's process as a program of its own (usercode/moduleside.h): it links Qt Core and
// the module's side only, so that it is ready to load the module in a fraction of the window
// program's start-up, which loads Qt Widgets and Qt Gui before it reaches main.
#include "app/windowsystem.h"
#include "core/programoutput.h"
#include "usercode/moduleside.h"

#include <QCoreApplication>

#include <cstring>

int main(int argc, char **argv) {
    // Started by the window alone, which hands it the channel; as `crv415 --internal-module`.
    if (argc != 2 || std::strcmp(argv[1], "--internal-module") != 0) {
        crv415::PrintProgramLine(QStringLiteral("crv415-module runs a module for the crv415 "
                                                "window, which starts it; run crv415 instead"));
        return 2;
    }
    crv415::TreatClosedPipesAsWriteErrors();
    // No window, fonts or widgets: the module needs none.
    QCoreApplication application(argc, argv);
    return crv415::ServeModule();
}
