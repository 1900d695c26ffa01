#include "app/application.h"

// The program reads no command line: argc and argv only reach the toolkit,
// which needs them for its own platform options.
int main(int argc, char **argv) {
    crv415::Application application(argc, argv);
    return crv415::RunProgram();
}
