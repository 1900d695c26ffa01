#pragma once

#include <QString>

#include <cstdint>
#include <cstdio>

namespace crv415 {

// Every line the Debug Output window shows is also written to the echo stream, one line each
// and flushed at once (inside a call into the module, when the call ends), so that the
// messages outlive a crash of the program. Standard error
// unless changed here; nullptr turns the echo off. The stream is only borrowed: whoever sets
// it keeps it open until it is replaced.
void SetDebugEcho(std::FILE *stream);

// Writes the line and a line feed to the echo stream, in the locale's encoding.
void EchoDebugLine(const QString &line);

// How many messages were posted through PostDebugMessage since the program started, whether
// the window showed them or dropped them: the module's DebugPrint and the host's own notices.
// Clear does not reset it.
uint64_t PostedDebugMessageCount();

// Counts one posted message; PostDebugMessage calls it for every message.
void CountPostedDebugMessage();

} // namespace crv415
