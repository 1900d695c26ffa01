// Makes a copy folder under the folder it is given, prints its path and ends without running a
// destructor, as a program that is killed or crashes ends.
//
//   abandoncopyfolder PARENT
#include "usercode/copyfolder.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc != 2) {
        return 2;
    }
    const auto *folder = new crv415::CopyFolder(QString::fromLocal8Bit(argv[1]));
    if (!folder->IsValid()) {
        return 1;
    }
    std::puts(qPrintable(folder->Path()));
    std::fflush(stdout);
    _exit(0);
}
