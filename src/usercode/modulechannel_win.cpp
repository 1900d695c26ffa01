// The channel is a duplex named pipe of a random name, made by the window's process, which
// opens the other end too and hands it to the module's process by inheritance; the numbers
// are the handles' values, which Windows keeps within 32 bits. The module's process runs in a
// job object that ends it and everything it started once the job is ended or the program
// that holds it is gone.
#include "usercode/modulechannel.h"

#include "usercode/modulewire.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>

#include <windows.h>

#include <algorithm>
#include <map>

namespace crv415 {

namespace {

constexpr int kIdleMilliseconds = 20;
const QString kChannelVariable = QStringLiteral("CRV415_MODULE_CHANNEL");
// What Qt takes for a process ended from outside (moduleprocess_win.cpp).
constexpr UINT kEndedFromOutside = 0xf291;

HANDLE Handle(int channel) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(channel));
}

int Number(HANDLE handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

class Event {
public:
    Event() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() {
        if (event_) {
            CloseHandle(event_);
        }
    }
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;
    HANDLE Get() const { return event_; }

private:
    HANDLE event_;
};

// One read or write; the end of the window's process is overlapped, the module's is not, and
// both go through here. Gives the bytes moved, 0 when the other end is gone.
qint64 Transfer(HANDLE channel, char *data, DWORD size, bool reading,
                const std::function<void()> &idle) {
    Event event;
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    DWORD moved = 0;
    const BOOL done = reading ? ReadFile(channel, data, size, &moved, &overlapped)
                              : WriteFile(channel, data, size, &moved, &overlapped);
    if (done) {
        return moved;
    }
    if (GetLastError() != ERROR_IO_PENDING) {
        return 0;
    }
    for (;;) {
        const DWORD slice = idle ? kIdleMilliseconds : INFINITE;
        if (WaitForSingleObject(event.Get(), slice) == WAIT_OBJECT_0) {
            break;
        }
        if (idle) {
            idle();
        }
    }
    return GetOverlappedResult(channel, &overlapped, &moved, FALSE) ? qint64(moved) : 0;
}

QMutex jobsMutex;
std::map<qint64, HANDLE> &Jobs() {
    static std::map<qint64, HANDLE> jobs;
    return jobs;
}

} // namespace

FrameRead ReadExactly(int channel, char *data, size_t size, const std::function<void()> &idle) {
    size_t done = 0;
    while (done < size) {
        const qint64 got =
            Transfer(Handle(channel), data + done, static_cast<DWORD>(size - done), true, idle);
        if (got == 0) {
            return FrameRead::Closed;
        }
        done += static_cast<size_t>(got);
    }
    return FrameRead::Read;
}

bool OpenChannelPair(ChannelPair &pair) {
    const QString name =
        QStringLiteral("\\\\.\\pipe\\crv415-%1-%2")
            .arg(GetCurrentProcessId())
            .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    const std::wstring pipeName = name.toStdWString();
    // The first instance only, so that a pipe someone made under the name beforehand makes
    // this fail rather than connect the module to it; never from another machine.
    HANDLE ours = CreateNamedPipeW(
        pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 1 << 16,
        1 << 16, 0, nullptr);
    if (ours == INVALID_HANDLE_VALUE) {
        return false;
    }
    HANDLE theirs = CreateFileW(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (theirs == INVALID_HANDLE_VALUE) {
        CloseHandle(ours);
        return false;
    }
    pair.ours = Number(ours);
    pair.theirs = Number(theirs);
    return true;
}

void CloseChannel(int &channel) {
    if (channel >= 0) {
        CloseHandle(Handle(channel));
        channel = -1;
    }
}

int ModuleChannelInChild() {
    bool ok = false;
    const int channel = qEnvironmentVariableIntValue("CRV415_MODULE_CHANNEL", &ok);
    return ok ? channel : -1;
}

// The child's end is inheritable only from here until the window closes its copy after the
// start; a process the program starts meanwhile on another thread would inherit it too.
void PrepareModuleChild(QProcess &process, int theirs) {
    SetHandleInformation(Handle(theirs), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    QProcessEnvironment environment = process.processEnvironment();
    environment.insert(kChannelVariable, QString::number(theirs));
    process.setProcessEnvironment(environment);
}

// The module has run no code yet: it is loaded only once the first request arrives.
void AdoptModuleProcess(qint64 processId) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        return;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    HANDLE process =
        OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId));
    if (!process ||
        !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ||
        !AssignProcessToJobObject(job, process)) {
        if (process) {
            CloseHandle(process);
        }
        CloseHandle(job);
        return;
    }
    CloseHandle(process);
    const QMutexLocker lock(&jobsMutex);
    Jobs()[processId] = job;
}

void EndModuleProcessGroup(qint64 processId) {
    HANDLE job = nullptr;
    {
        const QMutexLocker lock(&jobsMutex);
        const auto found = Jobs().find(processId);
        if (found != Jobs().end()) {
            job = found->second;
            Jobs().erase(found);
        }
    }
    if (job) {
        TerminateJobObject(job, kEndedFromOutside);
        CloseHandle(job);
        return;
    }
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(processId))) {
        TerminateProcess(process, kEndedFromOutside);
        CloseHandle(process);
    }
}

// Windows has no fork: the process that serves the module is the only one that returns from
// it.
void NoteModuleProcess() {}

bool IsModuleProcess() {
    return true;
}

bool SendFrame(int channel, const QByteArray &frame) {
    size_t done = 0;
    const auto size = static_cast<size_t>(frame.size());
    while (done < size) {
        const qint64 sent = Transfer(Handle(channel), const_cast<char *>(frame.constData()) + done,
                                     static_cast<DWORD>(size - done), false, {});
        if (sent <= 0) {
            return false;
        }
        done += static_cast<size_t>(sent);
    }
    return true;
}

// A named pipe has no readiness to wait on but its contents: it is looked at every few
// milliseconds.
bool WaitForFrame(int channel, qint64 timeoutMilliseconds) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(Handle(channel), nullptr, 0, nullptr, &available, nullptr) ||
            available > 0) {
            return true;
        }
        if (clock.elapsed() >= timeoutMilliseconds) {
            return false;
        }
        Sleep(2);
    }
}

} // namespace crv415
