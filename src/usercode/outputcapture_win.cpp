// The capture on Windows: descriptors 1 and 2 of the C runtime, and the process's standard
// handles with them, become the write ends of two pipes. Every read of the pipes happens with
// the mutex held, so the order of what arrives stays: a reader thread looks into both pipes
// every few milliseconds (a module that prints more than a pipe holds waits that long at
// most), and the hooks drain them synchronously, as on Linux. What the pipes still hold when
// the process ends at once (the module called _Exit) is lost; the module's own process tells
// why it ended.
#include "usercode/outputcapture.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace crv415 {

namespace {

constexpr std::array<int, 2> kDescriptors{1, 2};
constexpr std::array<DWORD, 2> kStandardHandles{STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
constexpr unsigned kPipeBytes = 1 << 20;
constexpr qsizetype kMostKeptBytes = 8 << 20;
constexpr DWORD kLookMilliseconds = 5;

struct Stream {
    int readEnd = -1;
    // Where the descriptor pointed before; -1 once it no longer takes writes, or where the
    // program had no such stream (a window program started without a console).
    int terminal = -1;
    QByteArray kept;
    qsizetype leftOut = 0;
};

struct Capture {
    std::mutex mutex;
    std::array<Stream, 2> streams;
    ModuleOutputSink sink = nullptr;
    bool inModule = false;
    std::atomic<bool> stop = false;
    std::thread reader;
};

Capture *capture = nullptr;
std::FILE *terminalError = nullptr;

void WriteAll(Stream &stream, const char *data, unsigned size) {
    while (size > 0 && stream.terminal >= 0) {
        const int written = _write(stream.terminal, data, size);
        if (written <= 0) {
            stream.terminal = -1;
            return;
        }
        data += written;
        size -= static_cast<unsigned>(written);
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

// With the mutex held.
void ReadAvailable(Stream &stream, bool fromModule) {
    const auto pipe = reinterpret_cast<HANDLE>(_get_osfhandle(stream.readEnd));
    char buffer[65536];
    for (;;) {
        DWORD waiting = 0;
        if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) {
            return;
        }
        const int got = _read(stream.readEnd, buffer,
                              static_cast<unsigned>(std::min<DWORD>(waiting, sizeof buffer)));
        if (got <= 0) {
            return;
        }
        WriteAll(stream, buffer, static_cast<unsigned>(got));
        if (fromModule) {
            Keep(stream, buffer, got);
        }
    }
}

void ReadAll(bool fromModule) {
    for (Stream &stream : capture->streams) {
        ReadAvailable(stream, fromModule);
    }
}

void Reader() {
    while (!capture->stop.load()) {
        {
            const std::lock_guard lock(capture->mutex);
            ReadAll(capture->inModule);
        }
        Sleep(kLookMilliseconds);
    }
}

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

} // namespace

bool StartOutputCapture(ModuleOutputSink sink) {
    if (capture) {
        return true;
    }
    auto made = std::make_unique<Capture>();
    made->sink = sink;
    std::array<std::array<int, 2>, 2> pipes{{{-1, -1}, {-1, -1}}};
    bool ok = true;
    for (size_t i = 0; i < 2 && ok; ++i) {
        ok = _pipe(pipes[i].data(), kPipeBytes, _O_BINARY | _O_NOINHERIT) == 0;
    }
    if (!ok) {
        for (const auto &pipe : pipes) {
            for (const int descriptor : pipe) {
                if (descriptor >= 0) {
                    _close(descriptor);
                }
            }
        }
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    std::setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    for (size_t i = 0; i < 2; ++i) {
        made->streams[i].readEnd = pipes[i][0];
        made->streams[i].terminal = _dup(kDescriptors[i]);
        _dup2(pipes[i][1], kDescriptors[i]);
        _close(pipes[i][1]);
        // What writes to the process's handles (WriteFile, a console call) goes there too.
        SetStdHandle(kStandardHandles[i],
                     reinterpret_cast<HANDLE>(_get_osfhandle(kDescriptors[i])));
    }
    if (!terminalError && made->streams[1].terminal >= 0) {
        terminalError = _fdopen(_dup(made->streams[1].terminal), "w");
    }
    capture = made.release();
    capture->reader = std::thread(Reader);
    std::atexit(StopOutputCapture);
    return true;
}

void StopOutputCapture() {
    if (!capture) {
        return;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    capture->stop.store(true);
    capture->reader.join();
    ReadAll(false);
    for (size_t i = 0; i < 2; ++i) {
        Stream &stream = capture->streams[i];
        const int original = stream.terminal >= 0 ? stream.terminal : _open("NUL", _O_WRONLY);
        _dup2(original, kDescriptors[i]);
        SetStdHandle(kStandardHandles[i],
                     reinterpret_cast<HANDLE>(_get_osfhandle(kDescriptors[i])));
        _close(original);
        _close(stream.readEnd);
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

// The C runtime does not say whether a stream holds anything: the streams are flushed and the
// pipes looked into.
void ModuleOutputSoFar() {
    if (capture) {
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
