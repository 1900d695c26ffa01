#include "headless/render.h"

#include "app/commandline.h"
#include "debugoutput/debugecho.h"
#include "headless/headlesswindow.h"
#include "session/picturefile.h"
#include "session/sessionfile.h"
#include "usercode/modulehost.h"

#include <QImage>

#include <cstdio>

namespace crv415 {

namespace {

constexpr int kMissing = 2;
constexpr int kModuleFault = 3;

} // namespace

int RunRender(const CommandLine &command) {
    SetDebugEcho(stdout);
    const std::variant<SessionState, QString> read = ReadSessionFile(command.sessionPath);
    if (const QString *problem = std::get_if<QString>(&read)) {
        std::fprintf(stderr, "crv415: %s\n", qPrintable(*problem));
        return kMissing;
    }
    HeadlessWindow window(command, command.windowSize);
    if (!window->Host().userCodeLoaded) {
        return kMissing;
    }
    if (!window->ApplySession(std::get<SessionState>(read), command.sessionPath)) {
        return kMissing;
    }
    const QImage picture = window.Grab();
    // The line naming the fault went to standard error when it happened.
    if (!window->Host().FirstModuleFault().isEmpty()) {
        return kModuleFault;
    }
    const QString reason = WritePicture(command.outputPath, picture);
    if (!reason.isEmpty()) {
        std::fprintf(stderr, "crv415: cannot write %s: %s\n", qPrintable(command.outputPath),
                     qPrintable(reason));
        return 1;
    }
    return 0;
}

} // namespace crv415
