/*
 * Carries frames over a Unix stream socket pair and ties the module's process to its parent
 * through a process group and a death signal. A stream may split a frame at any byte, so sending
 * and receiving loop until the whole size has passed and resume after EINTR. The child's end is
 * put on a fixed descriptor before its program starts, and the group made at that point is the one
 * signalled to end it.
 */
#include "usercode/modulechannel.h"

#include "usercode/modulewire.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace crv415 {

namespace {

constexpr int kIdleMilliseconds = 20;
constexpr int kChannelInChild = 3;

} // namespace

// Reads exactly size bytes; Closed when the other end went first.
FrameRead ReadExactly(int channel, char *data, size_t size, const std::function<void()> &idle) {
    size_t done = 0;
    while (done < size) {
        if (idle) {
            pollfd wanted{channel, POLLIN, 0};
            const int ready = poll(&wanted, 1, kIdleMilliseconds);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready == 0) {
                idle();
                // Polls again instead of reading: if idle ended the other side, poll wakes on the
                // hang-up and read then returns 0.
                continue;
            }
        }
        const ssize_t got = read(channel, data + done, size - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return FrameRead::Closed;
        }
        done += static_cast<size_t>(got);
    }
    return FrameRead::Read;
}

bool OpenChannelPair(ChannelPair &pair) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    pair.ours = ends[0];
    pair.theirs = ends[1];
    return true;
}

void CloseChannel(int &channel) {
    if (channel >= 0) {
        close(channel);
        channel = -1;
    }
}

int ModuleChannelInChild() {
    return kChannelInChild;
}

// Runs in the child between its start and the program it runs: nothing there may allocate or
// lock.
void PrepareModuleChild(QProcess &process, int theirs) {
    process.setChildProcessModifier([theirs] {
        if (theirs == kChannelInChild) {
            // dup2 onto the same number changes nothing, so close-on-exec must be cleared by hand
            // here; in the other branch the copy comes without it.
            fcntl(theirs, F_SETFD, 0);
        } else {
            dup2(theirs, kChannelInChild);
        }
        // The group takes the child's own process id as its number, which EndModuleProcessGroup
        // relies on when it negates that id.
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
    });
}

void AdoptModuleProcess(qint64) {}

void EndModuleProcessGroup(qint64 processId) {
    // An id of 0 would make kill signal the caller's own group.
    if (processId > 0) {
        kill(-static_cast<pid_t>(processId), SIGKILL);
    }
}

namespace {
pid_t moduleProcess = 0;
} // namespace

void NoteModuleProcess() {
    moduleProcess = getpid();
}

bool IsModuleProcess() {
    // A forked child inherits the noted id but has a different one of its own, so the comparison
    // fails there.
    return getpid() == moduleProcess;
}

bool SendFrame(int channel, const QByteArray &frame) {
    size_t done = 0;
    const auto size = static_cast<size_t>(frame.size());
    while (done < size) {
        // No SIGPIPE for a process that has gone: the write fails instead.
        const ssize_t sent = send(channel, frame.constData() + done, size - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

bool WaitForFrame(int channel, qint64 timeoutMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        pollfd wanted{channel, POLLIN, 0};
        // Worked out anew after each interruption, so signals cannot stretch the wait: of 100 ms,
        // a poll interrupted at 30 leaves 70. The floor of 0 matters because a negative timeout
        // makes poll wait forever.
        const qint64 left = std::max<qint64>(0, timeoutMilliseconds - clock.elapsed());
        const int ready = poll(&wanted, 1, static_cast<int>(left));
        if (ready >= 0 || errno != EINTR) {
            return ready != 0;
        }
    }
}

} // namespace crv415
