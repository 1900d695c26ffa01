/*
 * Turns a list of submissions into a grade folder, or joins several grade folders into one. For
 * grading, RunGrade makes the student folders first, since the check processes write straight into
 * them, then runs the checks and reads back what they left: report.json, log.txt and the pictures.
 * Those files are how a check's result gets back here. Both ways end in WriteGradeFolder, whose
 * report.json is in turn what RunMerge reads, so StudentJson and StudentFromJson have to change
 * together. Failures are printed where they are found and come back as an ExitCode.
 */
#include "headless/grade.h"

#include "core/algorithms.h"
#include "core/programoutput.h"
#include "headless/check.h"
#include "headless/checkrecords.h"
#include "headless/checkscenes.h"
#include "headless/gradebook.h"
#include "headless/headlessoptions.h"
#include "headless/processbudget.h"
#include "headless/referencedrawings.h"
#include "usercode/modulefile.h"
#include "usercode/modulesandbox.h"

#include "usercode/modulefile.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace crv415 {

namespace {

constexpr int kGradeFormatVersion = 1;
// What one check is allowed for when the number of checks at once is chosen: the check, its
// module's worker and the module's own memory.
constexpr qint64 kCheckMemoryBytes = 512LL * 1024 * 1024;

// FindSubmissions fills exactly one of module and problem. name is the student's folder inside the
// output folder and differs between submissions; given keeps the argument as it was typed, for the
// report.
struct Submission {
    QString name;
    QString given;
    // Empty when there is none; problem says why.
    QString module;
    QString problem;
};

// A folder is named after itself, a file after its name without the last suffix: anna.v2.so gives
// anna.v2. Arguments without a module stay in the list with a problem, so that the student still
// appears in the gradebook. The order of the arguments is kept.
std::vector<Submission> FindSubmissions(const QStringList &given) {
    std::vector<Submission> submissions;
    QSet<QString> names;
    for (const QString &argument : given) {
        const QFileInfo info(argument);
        Submission submission;
        submission.given = argument;
        QString name;
        if (info.isDir()) {
            name = QFileInfo(info.absoluteFilePath()).fileName();
            // A module directly in the folder wins over one in build/.
            for (const QString &place :
                 {QString(kModuleFileName), QStringLiteral("build/") + kModuleFileName}) {
                const QFileInfo module(QDir(info.absoluteFilePath()).filePath(place));
                if (module.isFile()) {
                    submission.module = module.absoluteFilePath();
                    break;
                }
            }
            if (submission.module.isEmpty()) {
                submission.problem =
                    QStringLiteral("no %1 or build/%1 in ").arg(kModuleFileName) + argument;
            }
        } else {
            name = info.completeBaseName();
            if (info.isFile()) {
                submission.module = info.absoluteFilePath();
            } else {
                submission.problem = QStringLiteral("not found: ") + argument;
            }
        }
        // Converted before the test for duplicates, so that two names which become the same folder
        // name are told apart too.
        name = StudentFolderName(name);
        QString unique = name;
        // Three submissions called hw become hw, hw-2 and hw-3. If an earlier argument already
        // took hw-2, the count simply moves on to the next free number.
        for (int number = 2; names.contains(unique); ++number) {
            unique = QStringLiteral("%1-%2").arg(name).arg(number);
        }
        names.insert(unique);
        submission.name = unique;
        submissions.push_back(submission);
    }
    return submissions;
}

// The number of checks at once when none was asked for: as many as fit into the available memory,
// but at least one and at most one per processor. With 8 processors, 3 GiB give 6 checks, 300 MiB
// give 1 and 16 GiB give 8. A memory figure of 0 or less is taken as unknown, and the processors
// alone decide.
int DefaultJobs() {
    const int processors = std::max(1, QThread::idealThreadCount());
    const qint64 memory = AvailableMemoryBytes();
    if (memory <= 0) {
        return processors;
    }
    return static_cast<int>(std::clamp<qint64>(memory / kCheckMemoryBytes, 1, processors));
}

// Writes a value for each built-in routine, the default included, rather than just the ones set by
// option. Two runs that reach the same values by different options therefore get equal objects,
// which Comparable relies on. Names in the map that are no built-in routine are left out.
QJsonObject ByRoutine(const std::map<QString, double> &values, double otherwise) {
    QJsonObject object;
    for (const AlgorithmInfo &algorithm : kBuiltInAlgorithms) {
        const QString name = QLatin1String(algorithm.name);
        const auto value = values.find(name);
        object.insert(name, value != values.end() ? value->second : otherwise);
    }
    return object;
}

// The conditions of the run, kept with the grades. Comparable takes out just the reference's path
// and the sandbox flag, so a field added here also becomes something that must agree before
// folders can be merged.
QJsonObject Meta(const GradeOptions &options, const QString &sha256) {
    const CheckOptions &check = options.check;
    return {{QStringLiteral("program"), QStringLiteral("crv415")},
            {QStringLiteral("programVersion"), options.check.programVersion},
            {QStringLiteral("sceneSetVersion"), kSceneSetVersion},
            {QStringLiteral("sceneSelection"), SceneSelectionName(check.scenes)},
            {QStringLiteral("reference"),
             QJsonObject{{QStringLiteral("path"), check.referencePath.value_or(QString())},
                         {QStringLiteral("sha256"), sha256}}},
            {QStringLiteral("weights"), ByRoutine(check.weights, 1)},
            {QStringLiteral("tolerances"), ByRoutine(check.tolerances, check.tolerance)},
            {QStringLiteral("budgetSeconds"), check.budgetSeconds},
            {QStringLiteral("sandboxed"), ConfinementProblem().isEmpty()},
            {QStringLiteral("moduleTimeoutSeconds"), check.module.timeoutSeconds}};
}

// The routines the reference exports, in the order of the records' header. If the records yield
// none, the built-in routines stand in, so the gradebook does not lose its columns. The file of
// drawings must still exist when this is called.
QStringList GradedRoutines(const QString &drawings) {
    QStringList routines;
    const WorkerRecords records = ReadRecords(drawings);
    for (qsizetype number = 0; number < records.header.routines.size(); ++number) {
        if (records.header.exported.value(number)) {
            routines.append(records.header.routines[number]);
        }
    }
    if (routines.isEmpty()) {
        for (const AlgorithmInfo &algorithm : kBuiltInAlgorithms) {
            routines.append(QLatin1String(algorithm.name));
        }
    }
    return routines;
}

QStringList CheckArguments(const CheckOptions &check, const Submission &submission,
                           const QString &drawings, const QString &folder) {
    // Seventeen significant digits bring a double back unchanged, so the check works with exactly
    // the values Meta records; 0.1 is passed as 0.10000000000000001. The reference path is used
    // unchecked and must be set.
    QStringList arguments{QStringLiteral("check"),
                          QStringLiteral("--json"),
                          QStringLiteral("--module"),
                          submission.module,
                          QStringLiteral("--reference"),
                          *check.referencePath,
                          QStringLiteral("--internal-pictures"),
                          folder,
                          QStringLiteral("--tolerance"),
                          QString::number(check.tolerance, 'g', 17),
                          QStringLiteral("--scenes"),
                          SceneSelectionName(check.scenes),
                          QStringLiteral("--budget"),
                          QString::number(check.budgetSeconds, 'g', 17),
                          QStringLiteral("--module-timeout"),
                          QString::number(check.module.timeoutSeconds, 'g', 17)};
    // An empty path means there are no shared drawings to hand over, and the option is left out
    // altogether.
    if (!drawings.isEmpty()) {
        arguments << QStringLiteral("--internal-reference-drawings") << drawings;
    }
    if (check.requireSandbox) {
        arguments << QStringLiteral("--require-sandbox");
    }
    for (const auto &[name, tolerance] : check.tolerances) {
        arguments << QStringLiteral("--tolerance")
                  << QStringLiteral("%1=%2").arg(name, QString::number(tolerance, 'g', 17));
    }
    for (const auto &[name, weight] : check.weights) {
        arguments << QStringLiteral("--weight")
                  << QStringLiteral("%1=%2").arg(name, QString::number(weight, 'g', 17));
    }
    return arguments;
}

// The carriage return makes each call overwrite the line before it. The trailing space covers the
// last letter of a line that was one character longer, as when 10 running becomes 9 running.
void ShowProgress(bool terminal, size_t done, size_t total, int running) {
    if (terminal) {
        std::fprintf(stderr, "\rcrv415 grade: %zu of %zu checked, %d running ", done, total,
                     running);
        std::fflush(stderr);
    }
}

// Runs the checks, up to jobs at once, each writing into OUT/NAME.
void RunChecks(const GradeOptions &options, const std::vector<Submission> &submissions,
               const QString &drawings, int jobs) {
    // Progress is shown on a terminal only, so a redirected standard error gets no carriage
    // returns.
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    const QDir out(options.outputFolder);
    // Ended processes stay in this list until the function returns, because a QProcess must not be
    // deleted from within its own signal. The number running is therefore counted by state and not
    // by the list's size.
    std::vector<std::unique_ptr<QProcess>> running;
    size_t next = 0;
    size_t done = 0;
    // Declared after the list, so it is destroyed first; as the context object of the connections
    // below it takes them with it, and no handler can run on the counters while the processes are
    // being destroyed.
    QEventLoop loop;
    const auto startMore = [&] {
        while (next < submissions.size() &&
               std::count_if(running.begin(), running.end(), [](const auto &process) {
                   return process->state() != QProcess::NotRunning;
               }) < jobs) {
            const Submission &submission = submissions[next++];
            // Counted as done without a process; otherwise the wait below would never reach the
            // full number.
            if (submission.module.isEmpty()) {
                ++done;
                continue;
            }
            const QString folder = out.filePath(submission.name);
            auto process = std::make_unique<QProcess>();
            // The checks run side by side, so none of them may read from the terminal.
            process->setStandardInputFile(QProcess::nullDevice());
            // The check's standard output is the report itself, which ReadStudent parses later.
            // The folder must already exist, or the redirection fails and the check does not
            // start.
            process->setStandardOutputFile(QDir(folder).filePath(QStringLiteral("report.json")));
            process->setStandardErrorFile(QDir(folder).filePath(QStringLiteral("log.txt")));
            QObject::connect(process.get(), &QProcess::finished, &loop, [&] {
                ++done;
                loop.quit();
            });
            // QProcess sends no finished signal when the program could not be started, so that
            // case is counted here. Other errors, such as a crash, are followed by finished and
            // would be counted twice.
            QObject::connect(process.get(), &QProcess::errorOccurred, &loop,
                             [&](QProcess::ProcessError error) {
                                 if (error == QProcess::FailedToStart) {
                                     ++done;
                                     loop.quit();
                                 }
                             });
            process->start(QCoreApplication::applicationFilePath(),
                           CheckArguments(options.check, submission, drawings, folder));
            running.push_back(std::move(process));
        }
    };
    startMore();
    // The loop sleeps until a check ends, then startMore fills the free places. With 5 submissions
    // and 2 jobs, two start at once, and the third starts when the first of them ends.
    while (done < submissions.size()) {
        const int busy =
            static_cast<int>(std::count_if(running.begin(), running.end(), [](const auto &process) {
                return process->state() != QProcess::NotRunning;
            }));
        ShowProgress(terminal, done, submissions.size(), busy);
        loop.exec();
        startMore();
    }
    ShowProgress(terminal, done, submissions.size(), 0);
    if (terminal) {
        std::fputc('\n', stderr);
    }
}

// Judges a check by the report it left, not by its exit code, which RunChecks does not keep. Call
// it only after RunChecks has returned, when the files are complete.
StudentGrade ReadStudent(const QString &outputFolder, const Submission &submission) {
    StudentGrade student;
    student.name = submission.name;
    student.submission = submission.given;
    if (submission.module.isEmpty()) {
        student.status = QStringLiteral("no module");
        student.statusDetail = submission.problem;
        return student;
    }
    const QDir folder(QDir(outputFolder).filePath(submission.name));
    QFile file(folder.filePath(QStringLiteral("report.json")));
    // A missing, unreadable or broken file gives an empty document, whose format is then an empty
    // string, so these cases all end in the "no report" branch below.
    const QJsonDocument report =
        file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()) : QJsonDocument();
    student.check = report.object();
    if (student.check.value(QStringLiteral("format")).toString() !=
        QStringLiteral("crv415-check")) {
        // Emptied so that JSON of another kind is not passed on as a check; StudentJson then
        // writes null.
        student.check = {};
        student.status = QStringLiteral("no report");
        student.statusDetail = QStringLiteral("the check wrote no report; see log.txt");
        return student;
    }
    const QJsonObject module = student.check.value(QStringLiteral("module")).toObject();
    const QJsonObject reference = student.check.value(QStringLiteral("reference")).toObject();
    // The module is looked at first, so a student whose module does not load sees its own load
    // error. A reference that did not load is not the student's doing and counts as "no report".
    if (!module.value(QStringLiteral("loaded")).toBool()) {
        student.status = QStringLiteral("not loaded");
        student.statusDetail = module.value(QStringLiteral("loadError")).toString();
    } else if (!reference.value(QStringLiteral("loaded")).toBool()) {
        student.status = QStringLiteral("no report");
        student.statusDetail = QStringLiteral("the reference was not loaded: ") +
                               reference.value(QStringLiteral("loadError")).toString();
    } else {
        student.status = QStringLiteral("graded");
    }
    // The pictures are found by their files, named after the routine, and not from the report.
    for (const AlgorithmInfo &algorithm : kBuiltInAlgorithms) {
        const QString name = QLatin1String(algorithm.name);
        if (QFileInfo::exists(folder.filePath(name + QStringLiteral(".png")))) {
            student.pictures.insert(name);
        }
    }
    return student;
}

QJsonObject StudentJson(const StudentGrade &student) {
    QStringList pictures(student.pictures.begin(), student.pictures.end());
    // The order of a set is not fixed; sorting keeps the report the same for the same results.
    pictures.sort();
    return {{QStringLiteral("name"), student.name},
            {QStringLiteral("submission"), student.submission},
            {QStringLiteral("status"), student.status},
            {QStringLiteral("statusDetail"),
             student.statusDetail.isEmpty() ? QJsonValue() : QJsonValue(student.statusDetail)},
            {QStringLiteral("pictures"), QJsonArray::fromStringList(pictures)},
            {QStringLiteral("check"),
             student.check.isEmpty() ? QJsonValue() : QJsonValue(student.check)}};
}

// The reverse of StudentJson: a null statusDetail or check comes back as an empty string or
// object. The name goes through StudentFolderName again because RunMerge uses it as a folder name.
StudentGrade StudentFromJson(const QJsonObject &object) {
    StudentGrade student;
    student.name = StudentFolderName(object.value(QStringLiteral("name")).toString());
    student.submission = object.value(QStringLiteral("submission")).toString();
    student.status = object.value(QStringLiteral("status")).toString();
    student.statusDetail = object.value(QStringLiteral("statusDetail")).toString();
    student.check = object.value(QStringLiteral("check")).toObject();
    for (const QJsonValue &picture : object.value(QStringLiteral("pictures")).toArray()) {
        student.pictures.insert(picture.toString());
    }
    return student;
}

// Returns an empty string on success and otherwise the message to print. QSaveFile writes to a
// temporary file and puts it in place at commit, so a failed write leaves an earlier file of that
// name as it was.
QString WriteFile(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return QString();
}

// grades.csv, grades-meta.json, index.html, report.json, and a page in each student's folder.
ExitCode WriteGradeFolder(const QString &outputFolder, const QJsonObject &meta,
                          const QStringList &routines, const std::vector<StudentGrade> &students) {
    const QDir out(outputFolder);
    QJsonArray all;
    QString problem;
    for (const StudentGrade &student : students) {
        all.append(StudentJson(student));
        const QString folder = out.filePath(student.name);
        // Succeeds when the folder already exists. In a merge this can be what creates it, for a
        // student whose source folder was missing.
        if (!QDir().mkpath(folder)) {
            problem = QStringLiteral("cannot make the folder ") + folder;
            break;
        }
        // A student without a module has had no check and so may have no log; the page is then
        // made with an empty one.
        QFile logFile(QDir(folder).filePath(QStringLiteral("log.txt")));
        const QByteArray log = logFile.open(QIODevice::ReadOnly) ? logFile.readAll() : QByteArray();
        problem = WriteFile(QDir(folder).filePath(QStringLiteral("index.html")),
                            FormatStudentPage(meta, routines, student, log));
        if (!problem.isEmpty()) {
            break;
        }
    }
    const QJsonObject report{{QStringLiteral("format"), QStringLiteral("crv415-grade")},
                             {QStringLiteral("formatVersion"), kGradeFormatVersion},
                             {QStringLiteral("meta"), meta},
                             {QStringLiteral("routines"), QJsonArray::fromStringList(routines)},
                             {QStringLiteral("students"), all}};
    // Each further file is written only while there is no problem, so the first failure is the one
    // reported. After a break above, the list of students is incomplete, and this test also keeps
    // it from being written.
    if (problem.isEmpty()) {
        problem = WriteFile(out.filePath(QStringLiteral("grades.csv")),
                            FormatGradesCsv(routines, students));
    }
    if (problem.isEmpty()) {
        problem = WriteFile(out.filePath(QStringLiteral("grades-meta.json")),
                            QJsonDocument(meta).toJson(QJsonDocument::Indented));
    }
    if (problem.isEmpty()) {
        problem = WriteFile(out.filePath(QStringLiteral("index.html")),
                            FormatClassPage(meta, routines, students));
    }
    // Written last, so in a new output folder the presence of report.json, which RunMerge looks
    // for, shows that the other files were written.
    if (problem.isEmpty()) {
        problem = WriteFile(out.filePath(QStringLiteral("report.json")),
                            QJsonDocument(report).toJson(QJsonDocument::Indented));
    }
    if (!problem.isEmpty()) {
        PrintProgramLine(problem);
        return ExitCode::NotWritten;
    }
    return ExitCode::Success;
}

// Copies the files below one folder into another at the same relative place: sub/a.png under from
// becomes sub/a.png under to. Empty folders are not carried over, and files found only in the
// target stay. It stops at the first file that cannot be copied.
bool CopyFolder(const QString &from, const QString &to) {
    if (!QDir().mkpath(to)) {
        return false;
    }
    QDirIterator files(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(source));
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy does not overwrite, so a file left by an earlier merge has to go first.
        QFile::remove(target);
        if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// What must agree between folders graded apart for their grades to stand side by side.
QJsonObject Comparable(QJsonObject meta) {
    QJsonObject reference = meta.value(QStringLiteral("reference")).toObject();
    // The same reference may lie in different places on different machines; its sha256 stays and
    // decides.
    reference.remove(QStringLiteral("path"));
    meta.insert(QStringLiteral("reference"), reference);
    // Folders graded with and without a sandbox may be joined.
    meta.remove(QStringLiteral("sandboxed"));
    return meta;
}

// Reads the folders one after the other and copies each student's folder as it goes, but writes
// the gradebook and the pages anew, once, at the end. The output folder must exist already, which
// RunGrade sees to.
ExitCode RunMerge(const GradeOptions &options) {
    QJsonObject meta;
    QStringList routines;
    std::vector<StudentGrade> students;
    QSet<QString> names;
    for (const QString &folder : options.submissions) {
        QFile file(QDir(folder).filePath(QStringLiteral("report.json")));
        const QJsonObject report = file.open(QIODevice::ReadOnly)
                                       ? QJsonDocument::fromJson(file.readAll()).object()
                                       : QJsonObject();
        if (report.value(QStringLiteral("format")).toString() != QStringLiteral("crv415-grade")) {
            PrintProgramLine(
                QStringLiteral("not a grade folder (no report.json of crv415 grade): ") + folder);
            return ExitCode::NotLoaded;
        }
        const QJsonObject theirs = report.value(QStringLiteral("meta")).toObject();
        // The first folder sets the conditions and the routines for the whole result; later ones
        // are only compared with it. The reference path and the sandbox flag in the merged meta
        // are therefore those of the first folder.
        if (meta.isEmpty()) {
            meta = theirs;
            for (const QJsonValue &routine : report.value(QStringLiteral("routines")).toArray()) {
                routines.append(routine.toString());
            }
        } else if (Comparable(theirs) != Comparable(meta)) {
            PrintProgramLine(
                QStringLiteral("%1 was graded with another reference, program version, scene "
                               "set, weights, tolerances or limits than %2")
                    .arg(folder, options.submissions.front()));
            return ExitCode::NotLoaded;
        }
        for (const QJsonValue &entry : report.value(QStringLiteral("students")).toArray()) {
            StudentGrade student = StudentFromJson(entry.toObject());
            // Refused rather than numbered as in FindSubmissions: here the name is also the folder
            // to copy into, so a second student of that name would overwrite the first one's
            // files.
            if (names.contains(student.name)) {
                PrintProgramLine(
                    QStringLiteral("the student %1 is in more than one folder, again in %2")
                        .arg(student.name, folder));
                return ExitCode::NotLoaded;
            }
            names.insert(student.name);
            const QString from = QDir(folder).filePath(student.name);
            const QString to = QDir(options.outputFolder).filePath(student.name);
            // The output folder may be one of the folders being merged. Copying a folder onto
            // itself would lose its files, since CopyFolder removes the target before it copies.
            // Canonical paths see through links and relative spellings.
            if (QFileInfo(from).canonicalFilePath() != QFileInfo(to).canonicalFilePath() &&
                QFileInfo(from).isDir() && !CopyFolder(from, to)) {
                PrintProgramLine(QStringLiteral("cannot copy %1 to %2").arg(from, to));
                return ExitCode::NotWritten;
            }
            students.push_back(std::move(student));
        }
    }
    // The names are unique by now, so the result does not depend on the order in which the folders
    // were given.
    std::sort(students.begin(), students.end(),
              [](const StudentGrade &a, const StudentGrade &b) { return a.name < b.name; });
    return WriteGradeFolder(options.outputFolder, meta, routines, students);
}

} // namespace

ExitCode RunGrade(const GradeOptions &options) {
    if (!QDir().mkpath(options.outputFolder)) {
        PrintProgramLine(QStringLiteral("cannot make the folder ") + options.outputFolder);
        return ExitCode::NotWritten;
    }
    // Merging runs no module and reads no reference, so it leaves before the sandbox test and
    // before referencePath is used.
    if (options.merge) {
        return RunMerge(options);
    }
    // Without confinement the grading goes on after this message, unless a sandbox is required.
    const QString boxProblem = ConfinementProblem();
    if (!boxProblem.isEmpty()) {
        PrintProgramLine(QStringLiteral("the modules run outside a sandbox: ") + boxProblem);
        if (options.check.requireSandbox) {
            return ExitCode::NoSandbox;
        }
    }
    QString problem;
    const QString sha256 = Sha256(*options.check.referencePath, problem);
    if (sha256.isEmpty()) {
        PrintProgramLine(problem);
        return ExitCode::NotLoaded;
    }
    const QString scratch =
        QDir(options.outputFolder).filePath(QStringLiteral(".reference-drawings.records"));
    const QString drawings = KeptReferenceDrawings(options.check, sha256, scratch, problem);
    // Only an empty path together with a problem ends the run. An empty path alone lets the checks
    // run without shared drawings.
    if (drawings.isEmpty() && !problem.isEmpty()) {
        PrintProgramLine(QStringLiteral("the reference cannot be loaded: ") + problem);
        return ExitCode::NotLoaded;
    }
    const std::vector<Submission> submissions = FindSubmissions(options.submissions);
    for (const Submission &submission : submissions) {
        if (!QDir().mkpath(QDir(options.outputFolder).filePath(submission.name))) {
            PrintProgramLine(QStringLiteral("cannot make a folder in ") + options.outputFolder);
            return ExitCode::NotWritten;
        }
    }
    RunChecks(options, submissions, drawings, options.jobs > 0 ? options.jobs : DefaultJobs());
    std::vector<StudentGrade> students;
    for (const Submission &submission : submissions) {
        students.push_back(ReadStudent(options.outputFolder, submission));
    }
    // The drawings are read here for the routines, so the scratch file may be removed only
    // afterwards.
    const ExitCode written = WriteGradeFolder(options.outputFolder, Meta(options, sha256),
                                              GradedRoutines(drawings), students);
    // Only the scratch file in the output folder is removed; drawings at another path are kept for
    // later runs.
    if (drawings == scratch) {
        QFile::remove(scratch);
    }
    // The exit code tells whether the grades were written, not how the students did: a module that
    // did not load is a result like the others.
    return written;
}

} // namespace crv415
