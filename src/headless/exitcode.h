#pragma once

namespace crv415 {

// How the program ends, for the window, --help and every command; --help (UsageText) and the
// man page give the same list to the user. A number means something of its own for each
// command, so names of different commands share one.
enum class ExitCode : int {
    Success = 0,
    // --help, --version, render and grade: what was asked for cannot be written.
    NotWritten = 1,
    // check: a routine the reference provides does not match it; without a reference, the
    // module has no routine or one faulted or hung.
    CheckFailed = 1,
    // The window and every command: a wrong option, command or argument, or no display to
    // open the window on.
    UsageError = 2,
    // render: the session file, the module or the session's algorithm is missing or
    // unreadable, or the output's suffix names no format.
    RenderInputMissing = 2,
    // check: the module or the reference cannot be loaded. grade: the reference cannot be
    // loaded, or a folder to merge is not a grade folder or does not fit.
    NotLoaded = 2,
    // render: the module faulted, hung or ended its process.
    ModuleFaulted = 3,
    // check: the report cannot be written.
    ReportNotWritten = 3,
    // The window, render, check and grade with --require-sandbox: no sandbox that confines the
    // module can be made (on Windows, whose box keeps neither files nor the network away, never).
    NoSandbox = 4,
};

} // namespace crv415
