#include "headless/check.h"

#include "app/commandline.h"
#include "debugoutput/debugecho.h"
#include "editor/drawingsurface.h"
#include "headless/checkreport.h"
#include "headless/checkscenes.h"
#include "headless/headlesswindow.h"
#include "usercode/hostservices.h"
#include "usercode/modulehost.h"
#include "usercode/usermodule.h"

#include <QAction>

#include <cstdio>

namespace crv415 {

namespace {

constexpr QSize kWindowSize(800, 600);
constexpr int kNotLoaded = 2;

void RunRoutine(TfrmCRV415 &window, const std::vector<CheckScene> &scenes,
                RoutineReport &report) {
    for (const CheckScene &scene : scenes) {
        SessionState state = scene.state;
        state.algorithm = report.name;
        // Choosing the routine again runs it even after a fault in an earlier scene.
        window.ApplySession(state, scene.name);
        ModuleDrawCounts counts;
        CountModuleDrawing(&counts);
        const uint64_t linesBefore = PostedDebugMessageCount();
        // Painted now, into an image of its own, whether or not the platform shows anything.
        window.Surface()->grab();
        CountModuleDrawing(nullptr);
        ++report.scenesRun;
        report.vertices += counts.vertices;
        report.verticesOutside += counts.outside;
        report.debugLines += PostedDebugMessageCount() - linesBefore;
        const QString fault = window.Host().Suspension();
        if (fault.isEmpty()) {
            report.callNanoseconds.push_back(window.Host().LastRoutineNanoseconds());
        } else if (window.Host().SuspendedByTimeout()) {
            ++report.hangs;
            report.firstHang = fault;
            report.firstHangScene = scene.name;
            // Every further scene could cost the whole time limit again.
            return;
        } else {
            ++report.faults;
            if (report.firstFault.isEmpty()) {
                report.firstFault = fault;
                report.firstFaultScene = scene.name;
            }
        }
    }
}

} // namespace

int RunCheck(const CommandLine &command) {
    SetDebugEcho(nullptr);
    HeadlessWindow window(command, kWindowSize);
    if (!window->Host().userCodeLoaded) {
        return kNotLoaded;
    }
    CheckReport report;
    report.module = window->Host().Module()->SourcePath();
    report.userInitFault = window->Host().FirstModuleFault();
    const std::vector<CheckScene> scenes = CheckScenes();
    for (size_t number = 0; number < window->Host().userAlgorithms.size(); ++number) {
        RoutineReport routine;
        routine.name = QString::fromLatin1(window->Host().algorithms[number].name);
        routine.found = window->Host().userAlgorithms[number].routine != nullptr;
        if (routine.found) {
            RunRoutine(*window, scenes, routine);
        }
        report.routines.push_back(std::move(routine));
    }
    if (command.json) {
        std::fputs(FormatCheckJson(report).constData(), stdout);
    } else {
        std::fputs(qPrintable(FormatCheckTable(report)), stdout);
    }
    return report.Clean() ? 0 : 1;
}

} // namespace crv415
