// Makes a run folder in the folder it is given, prints its path and ends without running a
// destructor, as a program that is killed or crashes ends.
//
//   abandonrunfolder PARENT
#include "core/runfolder.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        return 2;
    }
    const auto *folder =
        new crv415::RunFolder(QStringLiteral("copies"), QString::fromLocal8Bit(argv[1]));
    if (!folder->IsValid()) {
        return 1;
    }
    std::puts(qPrintable(folder->Path()));
    std::fflush(stdout);
    _exit(0);
}
