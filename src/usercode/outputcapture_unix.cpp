#include "usercode/outputcapture.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace crv415 {

namespace {

constexpr std::array<int, 2> kDescriptors{STDOUT_FILENO, STDERR_FILENO};
// A pipe of a megabyte lets a module print a long burst before the reader has to catch up.
constexpr int kPipeBytes = 1 << 20;
// What one call may leave for the window per stream; a module printing without end keeps
// its latest output.
constexpr qsizetype kMostKeptBytes = 8 << 20;

struct Stream {
    int readEnd = -1;
    // A pipe the reader copies into before it takes anything from readEnd (see ReadAvailable).
    std::array<int, 2> copy{-1, -1};
    // Where the descriptor pointed before; -1 once it no longer takes writes.
    int terminal = -1;
    QByteArray kept;
    qsizetype leftOut = 0;
};

struct Capture {
    std::mutex mutex;
    std::array<Stream, 2> streams;
    ModuleOutputSink sink = nullptr;
    bool inModule = false;
    // The reader's wake-up: written to once to end it.
    std::array<int, 2> stopPipe{-1, -1};
    std::thread reader;
    // The survivor's lifeline (the write end, which only this process holds) and its id.
    int lifeline = -1;
    pid_t survivor = -1;
};

Capture *capture = nullptr;
// Outlives the capture: the echo may still hold it when the capture stops at exit.
std::FILE *terminalError = nullptr;

void WriteAll(Stream &stream, const char *data, size_t size) {
    while (size > 0 && stream.terminal >= 0) {
        const ssize_t written = write(stream.terminal, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // Nobody reads it any more (a closed terminal): the window still gets the output.
            stream.terminal = -1;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void Keep(Stream &stream, const char *data, qsizetype size) {
    stream.kept.append(data, size);
    if (stream.kept.size() > kMostKeptBytes) {
        const qsizetype cut = stream.kept.size() - kMostKeptBytes;
        stream.kept.remove(0, cut);
        stream.leftOut += cut;
    }
}

// Reads what the pipe holds now, passes it on, and keeps it when the module wrote it. Called
// with the mutex held. The bytes are copied out of the pipe (tee) and passed on before they
// are taken from it, so that if the process ends in between, the survivor still finds them:
// at worst a line reaches the terminal twice, never not at all.
void ReadAvailable(Stream &stream, bool fromModule) {
    char buffer[65536];
    for (;;) {
        const ssize_t copied =
            tee(stream.readEnd, stream.copy[1], sizeof buffer, SPLICE_F_NONBLOCK);
        if (copied < 0 && errno == EINTR) {
            continue;
        }
        if (copied <= 0) {
            return;
        }
        ssize_t held = 0;
        while (held < copied) {
            const ssize_t got =
                read(stream.copy[0], buffer + held, static_cast<size_t>(copied - held));
            if (got > 0) {
                held += got;
            } else if (got == 0 || errno != EINTR) {
                break;
            }
        }
        WriteAll(stream, buffer, static_cast<size_t>(held));
        ssize_t taken = 0;
        while (taken < held) {
            char discarded[4096];
            const ssize_t got = read(stream.readEnd, discarded,
                                     std::min(sizeof discarded, static_cast<size_t>(held - taken)));
            if (got > 0) {
                taken += got;
            } else if (got == 0 || errno != EINTR) {
                break;
            }
        }
        if (fromModule) {
            Keep(stream, buffer, held);
        }
    }
}

// One poll that finds both pipes empty, the common case, is cheaper than a read of each.
void ReadAll(bool fromModule) {
    std::array<pollfd, 2> polled{};
    for (size_t i = 0; i < 2; ++i) {
        polled[i] = {capture->streams[i].readEnd, POLLIN, 0};
    }
    while (poll(polled.data(), polled.size(), 0) < 0 && errno == EINTR) {
    }
    for (size_t i = 0; i < 2; ++i) {
        if (polled[i].revents != 0) {
            ReadAvailable(capture->streams[i], fromModule);
        }
    }
}

void Reader() {
    std::array<pollfd, 3> polled{};
    for (size_t i = 0; i < 2; ++i) {
        polled[i] = {capture->streams[i].readEnd, POLLIN, 0};
    }
    polled[2] = {capture->stopPipe[0], POLLIN, 0};
    for (;;) {
        if (poll(polled.data(), polled.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (polled[2].revents != 0) {
            return;
        }
        const std::lock_guard lock(capture->mutex);
        ReadAll(capture->inModule);
    }
}

// Hands what the module wrote to the sink, after the mutex is let go: the sink may write to
// standard error itself.
void Deliver(bool callGoesOn) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::array<QByteArray, 2> taken;
    {
        const std::lock_guard lock(capture->mutex);
        ReadAll(capture->inModule);
        if (!capture->inModule) {
            return;
        }
        capture->inModule = callGoesOn;
        for (size_t i = 0; i < 2; ++i) {
            Stream &stream = capture->streams[i];
            if (stream.leftOut > 0) {
                taken[i] = QByteArray("(") + QByteArray::number(stream.leftOut) +
                           QByteArray(" earlier bytes left out)\n");
                stream.leftOut = 0;
            }
            taken[i] += std::exchange(stream.kept, {});
        }
    }
    for (size_t i = 0; i < 2; ++i) {
        if (!taken[i].isEmpty()) {
            capture->sink(taken[i], i == 0 ? ModuleStream::Output : ModuleStream::Error);
        }
    }
}

int DuplicateAbove(int descriptor) {
    return fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
}

// A module may print and end the process at once (_Exit, or a fault nothing contains) before
// the reader has taken the output from the pipes. A child process waits for this one to end,
// then passes on what the pipes still hold. It runs only async-signal-safe calls, as a child
// of a process with threads must, and ignores every signal, so that a Ctrl+C that ends the
// program still lets it pass the last output on.
[[noreturn]] void Survive(int lifeline, const std::array<Stream, 2> &streams) {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    pollfd waiting{lifeline, POLLIN, 0};
    while (poll(&waiting, 1, -1) < 0 && errno == EINTR) {
    }
    char buffer[4096];
    for (const Stream &stream : streams) {
        for (;;) {
            const ssize_t got = read(stream.readEnd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0 || stream.terminal < 0 ||
                write(stream.terminal, buffer, static_cast<size_t>(got)) != got) {
                break;
            }
        }
    }
    _exit(0);
}

void StartSurvivor(Capture &made) {
    int lifeline[2];
    if (pipe2(lifeline, O_CLOEXEC) != 0) {
        return;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(lifeline[1]);
        Survive(lifeline[0], made.streams);
    }
    close(lifeline[0]);
    if (child < 0) {
        close(lifeline[1]);
        return;
    }
    made.lifeline = lifeline[1];
    made.survivor = child;
}

} // namespace

bool StartOutputCapture(ModuleOutputSink sink) {
    if (capture) {
        return true;
    }
    auto made = std::make_unique<Capture>();
    made->sink = sink;
    std::array<std::array<int, 2>, 2> pipes{};
    bool ok = pipe2(made->stopPipe.data(), O_CLOEXEC) == 0;
    for (size_t i = 0; i < 2 && ok; ++i) {
        ok = pipe2(pipes[i].data(), O_CLOEXEC) == 0 &&
             pipe2(made->streams[i].copy.data(), O_CLOEXEC | O_NONBLOCK) == 0;
        if (ok) {
            made->streams[i].readEnd = pipes[i][0];
            fcntl(pipes[i][0], F_SETPIPE_SZ, kPipeBytes);
            fcntl(pipes[i][0], F_SETFL, fcntl(pipes[i][0], F_GETFL) | O_NONBLOCK);
            made->streams[i].terminal = DuplicateAbove(kDescriptors[i]);
        }
    }
    if (!ok) {
        for (int descriptor :
             {made->stopPipe[0], made->stopPipe[1], pipes[0][0], pipes[0][1], pipes[1][0],
              pipes[1][1], made->streams[0].terminal, made->streams[1].terminal,
              made->streams[0].copy[0], made->streams[0].copy[1], made->streams[1].copy[0],
              made->streams[1].copy[1]}) {
            if (descriptor > 0) {
                close(descriptor);
            }
        }
        return false;
    }
    StartSurvivor(*made);
    std::fflush(stdout);
    std::fflush(stderr);
    // Both streams fully buffered: what the module printed through them since the last drain
    // is then in their buffers, so DebugPrint sees whether there is anything to take without
    // asking the kernel, which costs more than the line. The hooks flush them at every end of
    // a call, so the terminal gets the output at the latest when the call returns.
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    for (size_t i = 0; i < 2; ++i) {
        dup2(pipes[i][1], kDescriptors[i]);
        close(pipes[i][1]);
    }
    if (!terminalError && made->streams[1].terminal >= 0) {
        terminalError = fdopen(DuplicateAbove(made->streams[1].terminal), "w");
    }
    capture = made.release();
    // Signals meant for the process are for the other threads to take, the guard's above all;
    // a terminal gone away is seen as a failed write, not a signal.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    capture->reader = std::thread(Reader);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    std::atexit(StopOutputCapture);
    return true;
}

void StopOutputCapture() {
    if (!capture) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const char stop = 0;
    while (write(capture->stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    capture->reader.join();
    ReadAll(false);
    for (size_t i = 0; i < 2; ++i) {
        Stream &stream = capture->streams[i];
        // Where nothing took the output any more, later writes go nowhere rather than into a
        // pipe without a reader.
        const int original = stream.terminal >= 0 ? stream.terminal : open("/dev/null", O_WRONLY);
        dup2(original, kDescriptors[i]);
        close(original);
        close(stream.readEnd);
        close(stream.copy[0]);
        close(stream.copy[1]);
    }
    close(capture->stopPipe[0]);
    close(capture->stopPipe[1]);
    if (capture->survivor > 0) {
        close(capture->lifeline);
        while (waitpid(capture->survivor, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (terminalError) {
        std::fflush(terminalError);
    }
    delete capture;
    capture = nullptr;
}

std::FILE *TerminalErrorStream() {
    return terminalError ? terminalError : stderr;
}

void ModuleCallBegins() {
    if (!capture) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const std::lock_guard lock(capture->mutex);
    ReadAll(false);
    capture->inModule = true;
}

void ModuleOutputSoFar() {
    if (capture && (__fpending(stdout) > 0 || __fpending(stderr) > 0)) {
        Deliver(true);
    }
}

void ModuleCallEnded() {
    std::fflush(nullptr);
    if (capture) {
        Deliver(false);
    }
}

} // namespace crv415
