#pragma once

#include "usercode/moduleprocess.h"

namespace crv415::bench {

// A window's module runs in a process of its own, the module's program (crv415-module): the one
// built beside the benchmark.
inline void RunModulesInTheProgram() {
    ModuleProcess::SetProgram(QStringLiteral(CRV415_MODULE_PROCESS_PROGRAM));
}

} // namespace crv415::bench
