// The Windows box is made by this program itself, started with --internal-box in front of the
// command (RunInBox): it starts the command suspended, with a restricted token of low
// integrity, in a job object of its own that ends every process in it once the box's process
// lets go of it (it ends, or is ended) and that caps the memory they commit; the command then
// runs in the scratch folder, with its temporary folder there. What Windows enforces of that,
// and what Wine does, is said in docs/grading.md ("Windows"). The box keeps neither the user's
// files from being read nor the network from the module: it is not the Linux box, and counts
// as none (SandboxShortfall).
#include "usercode/modulesandbox.h"

#include "core/privatefiles.h"
#include "usercode/modulefile.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace crv415 {

namespace {

const QString kBoxOption = QStringLiteral("--internal-box");

std::wstring Native(const QString &path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// A process of low integrity writes only where a low label allows it: the scratch folder and
// what is made in it. Wine refuses the label (access denied).
bool LabelLow(const QString &folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"S:(ML;OICI;NW;;;LW)", SDDL_REVISION_1, &descriptor, nullptr)) {
        return false;
    }
    PACL sacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    bool labelled = GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted) && present;
    if (labelled) {
        std::wstring path = Native(folder);
        labelled = SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, LABEL_SECURITY_INFORMATION,
                                         nullptr, nullptr, nullptr, sacl) == ERROR_SUCCESS;
    }
    LocalFree(descriptor);
    return labelled;
}

// This process's token without its privileges, and of low integrity when asked; null where the
// system makes none.
HANDLE BoxToken(bool lowIntegrity) {
    HANDLE own = nullptr;
    if (!OpenProcessToken(
            GetCurrentProcess(),
            TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY | TOKEN_ADJUST_DEFAULT, &own)) {
        return nullptr;
    }
    HANDLE restricted = nullptr;
    const BOOL made = CreateRestrictedToken(own, DISABLE_MAX_PRIVILEGE | LUA_TOKEN, 0, nullptr, 0,
                                            nullptr, 0, nullptr, &restricted);
    CloseHandle(own);
    if (!made) {
        return nullptr;
    }
    if (!lowIntegrity) {
        return restricted;
    }
    SID_IDENTIFIER_AUTHORITY mandatory = SECURITY_MANDATORY_LABEL_AUTHORITY;
    PSID low = nullptr;
    if (!AllocateAndInitializeSid(&mandatory, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0,
                                  &low)) {
        CloseHandle(restricted);
        return nullptr;
    }
    TOKEN_MANDATORY_LABEL label{};
    label.Label.Attributes = SE_GROUP_INTEGRITY;
    label.Label.Sid = low;
    const BOOL lowered = SetTokenInformation(restricted, TokenIntegrityLevel, &label,
                                             sizeof label + GetLengthSid(low));
    FreeSid(low);
    if (!lowered) {
        CloseHandle(restricted);
        return nullptr;
    }
    return restricted;
}

HANDLE BoxJob(qint64 memoryBytes) {
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job) {
        return nullptr;
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (memoryBytes > 0) {
        limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
        limits.JobMemoryLimit = static_cast<SIZE_T>(memoryBytes);
    }
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

// The command line CreateProcess takes, quoted as the C runtime reads it back.
std::wstring CommandLine(const QStringList &command) {
    std::wstring line;
    for (const QString &argument : command) {
        if (!line.empty()) {
            line += L' ';
        }
        if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
            !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('"'))) {
            line += argument.toStdWString();
            continue;
        }
        line += L'"';
        int backslashes = 0;
        for (const QChar c : argument) {
            if (c == QLatin1Char('\\')) {
                ++backslashes;
                continue;
            }
            line.append(
                static_cast<size_t>(c == QLatin1Char('"') ? 2 * backslashes + 1 : backslashes),
                L'\\');
            backslashes = 0;
            line += static_cast<wchar_t>(c.unicode());
        }
        line.append(static_cast<size_t>(2 * backslashes), L'\\');
        line += L'"';
    }
    return line;
}

// The arguments as the wide command line has them: argv holds them in the ANSI code page,
// which loses a folder named outside it.
QStringList WideArguments() {
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList list;
    for (int i = 0; arguments && i < count; ++i) {
        list.append(QString::fromWCharArray(arguments[i]));
    }
    LocalFree(arguments);
    return list;
}

int Refuse(const char *what) {
    std::fprintf(stderr, "crv415: the box cannot be made: %s (error %lu)\n", what,
                 static_cast<unsigned long>(GetLastError()));
    return 2;
}

} // namespace

QStringList ProgramFiles() {
    return ModuleSearchFolders();
}

QStringList ModuleFiles(const QString &) {
    return {};
}

QString SandboxProgram() {
    return QCoreApplication::applicationFilePath();
}

// The variables of plan are those of the process that starts the box, which the box's
// process and the command inherit.
QStringList SandboxArguments(const SandboxPlan &plan, const QStringList &command) {
    return QStringList{kBoxOption, plan.scratch, QString::number(plan.memoryBytes),
                       QStringLiteral("--")} +
           command;
}

QString SandboxProblem() {
    return QString();
}

QString SandboxShortfall() {
    return QStringLiteral("the Windows build's box (a job object and a low-integrity token) "
                          "keeps neither the user's files nor the network from the module");
}

QString MakeScratch(const SandboxPlan &plan) {
    return MakeOwnPrivateFolder(plan.scratch);
}

bool EndedBySignalInBox(int, int &) {
    return false;
}

bool IsBoxCommand(const QStringList &arguments) {
    return arguments.size() > 1 && arguments[1] == kBoxOption;
}

int RunInBox(const QStringList &) {
    const QStringList arguments = WideArguments();
    if (arguments.size() < 6 || arguments[4] != QStringLiteral("--")) {
        std::fprintf(stderr, "crv415: %s SCRATCH MEMORY -- COMMAND...\n", qPrintable(kBoxOption));
        return 2;
    }
    const QString scratch = arguments[2];
    const qint64 memoryBytes = arguments[3].toLongLong();
    HANDLE job = BoxJob(memoryBytes);
    if (!job) {
        return Refuse("no job object");
    }
    // Of low integrity only where the one folder it must write can be labelled for it.
    HANDLE token = BoxToken(LabelLow(scratch));
    if (!token) {
        return Refuse("no restricted token");
    }
    // The command's temporary files (the module's private copy among them) go into the
    // scratch folder, the one place it may write.
    const std::wstring folder = Native(scratch);
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    std::wstring line = CommandLine(arguments.mid(5));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessAsUserW(token, nullptr, line.data(), nullptr, nullptr, TRUE,
                              CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT, nullptr,
                              folder.c_str(), &startup, &started)) {
        return Refuse("the command cannot be started");
    }
    CloseHandle(token);
    // Nothing of the command runs before it is in the job.
    if (!AssignProcessToJobObject(job, started.hProcess)) {
        TerminateProcess(started.hProcess, 2);
        return Refuse("the command cannot be put in the job");
    }
    ResumeThread(started.hThread);
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    // What the command started ends here, as in the Linux box.
    CloseHandle(job);
    return static_cast<int>(code);
}

} // namespace crv415
