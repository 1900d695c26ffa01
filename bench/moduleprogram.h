#pragma once

#include "usercode/moduleprocess.h"

namespace crv415::bench {

// A window's module runs in a process of its own, which is the program itself started again:
// the program built beside the benchmark, not the benchmark.
inline void RunModulesInTheProgram() {
    ModuleProcess::SetProgram(QStringLiteral(CRV415_PROGRAM));
}

} // namespace crv415::bench
