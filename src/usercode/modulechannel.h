#pragma once

#include <QByteArray>
#include <QProcess>
#include <QtGlobal>

#include <functional>

namespace crv415 {

// The channel between the window's side of a module and the module's process: a connected
// pair of local sockets, one end in each process, carrying the frames of modulewire.h. The
// platform's part lives in modulechannel_<platform>.cpp.

// Where the module's process finds its end: the descriptor 3 it inherits on Linux, the
// inherited handle its environment names on Windows.
int ModuleChannelInChild();

struct ChannelPair {
    int ours = -1;
    int theirs = -1;
};

// False when the pair cannot be made. Neither end is inherited by a program this process
// starts, except as PrepareModuleChild hands it on.
bool OpenChannelPair(ChannelPair &pair);
void CloseChannel(int &channel);

// Before process starts the module's process: the child's end is handed on to it as
// ModuleChannelInChild, the process leads a group of its own (so that its children end with
// it) and ends when the process that started it ends. On Linux in the child between its start
// and the program it runs; on Windows through the environment and a job object that ends
// everything in it once the program lets go of it (AdoptModuleProcess).
void PrepareModuleChild(QProcess &process, int theirs);
// Once the module's process runs.
void AdoptModuleProcess(qint64 processId);
// Ends the module's process and everything it started in its group.
void EndModuleProcessGroup(qint64 processId);

// The process that serves the module notes itself at its start; a child the module forked,
// which returns from the module as its parent does, finds that it is not that process.
void NoteModuleProcess();
bool IsModuleProcess();

// Writes the whole frame; false when the other end is gone.
bool SendFrame(int channel, const QByteArray &frame);

// True once something can be read from the channel (the start of a frame, or its end closed)
// within that long. The event loop watches for it with a ChannelWatch (channelwatch.h).
bool WaitForFrame(int channel, qint64 timeoutMilliseconds);

enum class FrameRead { Read, Closed, NotOurs };
// Reads exactly size bytes of a frame, Closed when the other end went first, idle running as
// ReceiveFrame says. The platform's part, for ReceiveFrame.
FrameRead ReadExactly(int channel, char *data, size_t size, const std::function<void()> &idle);

// Reads one frame's body, waiting for as long as it takes; idle, when given, runs at least
// every 20 ms while the frame has not arrived, and ends the wait by ending the other side
// (what ends a call that overran its limit, or the process that holds too much memory).
FrameRead ReceiveFrame(int channel, QByteArray &body, const std::function<void()> &idle = {});

} // namespace crv415
