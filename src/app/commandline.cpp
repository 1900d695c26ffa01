/*
 * Turns the argument list into a start-up decision and a checked set of settings. ScanCommandLine
 * walks the raw strings and names only the kind of start, while ParseCommandLine runs Qt's parser
 * over the same list, checks the values and fills a CommandLine. Both build a fresh Options, the
 * table of option definitions that UsageText prints as well, so the three agree on names and on
 * which options take a value. Nothing is printed and the process is not ended here: a wrong
 * argument comes back as a CommandLine in Error mode with one line of text, and the first problem
 * found is the one reported.
 */
#include "app/commandline.h"
#include "core/algorithms.h"
#include "usercode/moduleguard.h"

#include <crv415/usercode.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace crv415 {

namespace {

// The help texts below spell out this limit and the next three in digits, while the error messages
// take them from the constants, so a changed limit has to be changed in the help as well.
constexpr int kLargestSide = 16384;
constexpr int kMostUndoSteps = 1000000;
// In bytes this is 65536 * 1048576 = 68719476736, too large for a 32-bit int, which is why
// ParseCommandLine widens the number before it multiplies.
constexpr int kMostUndoMegabytes = 65536;
constexpr int kMostModuleMegabytes = 1048576;
// Descriptions start after 28 characters and a line ends at 79 at the latest, which leaves 51
// characters for the words of a description.
constexpr qsizetype kNameColumn = 28;
constexpr qsizetype kLineWidth = 79;
constexpr int kMostJobs = 4096;

// The scan and the full parse both compare with these three words, letter case included, so a
// renamed command stays the same in both; UsageText repeats them by hand.
const QString kRender = QStringLiteral("render");
const QString kCheck = QStringLiteral("check");
const QString kGrade = QStringLiteral("grade");

// Each option is a named member because the parser is later asked about it through the same
// object. A value name (PATH, N) is more than help text: its presence tells the parser and
// TakesNextArgument that the option takes a value.
struct Options {
    // The file name macro must be a string literal, since it is joined to its neighbours at
    // compile time here and in UsageText.
    QCommandLineOption module{QStringLiteral("module"),
                              QStringLiteral("Load the module from PATH (any file name) instead of "
                                             "searching for " CRV415_MODULE_FILE_NAME
                                             " beside the program."),
                              QStringLiteral("PATH")};
    // The defaults named in the descriptions are text only. None is registered with the parser, so
    // an option that is not given leaves its CommandLine field at the initial value.
    QCommandLineOption timeout{
        QStringLiteral("module-timeout"),
        QStringLiteral("Stop a call into the module that has used SECONDS of processor time, or "
                       "has waited (slept, read) as long (ten times as long for render and "
                       "check); a number of 0 or more (0: no limit). Default 3 in the window, "
                       "10 for render and check."),
        QStringLiteral("SECONDS")};
    QCommandLineOption output{
        QStringList{QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("render: write the picture to OUT, in the format its suffix names (svg "
                       "and pdf as vector paths, png, jpg, bmp, ...; png without a suffix). A "
                       "FIFO or a device is written into, - is standard output. grade: the "
                       "folder for the grades, made if need be."),
        QStringLiteral("OUT")};
    QCommandLineOption jobs{QStringList{QStringLiteral("j"), QStringLiteral("jobs")},
                            QStringLiteral("grade: run up to N checks at once (default: the "
                                           "number of processors, fewer when the memory free "
                                           "holds fewer at 512 MiB each)."),
                            QStringLiteral("N")};
    // Takes no value of its own: the folders to join are ordinary positional arguments and end up
    // in the submissions list.
    QCommandLineOption merge{QStringLiteral("merge"),
                             QStringLiteral("grade: join the grade folders given in place of the "
                                            "submissions into OUT.")};
    QCommandLineOption size{QStringLiteral("size"),
                            QStringLiteral("render: the size of the drawing area, right of the "
                                           "controls and above the knot bar, each side 1 to "
                                           "16384 (default: that of a window of 800x600); a size "
                                           "the window cannot give is refused."),
                            QStringLiteral("WxH")};
    QCommandLineOption json{QStringLiteral("json"),
                            QStringLiteral("check: print the report as one JSON document, in every "
                                           "case (see check-format.md).")};
    QCommandLineOption reference{
        QStringLiteral("reference"),
        QStringLiteral("check: compare what every routine draws with what the same routine of "
                       "the module REF draws (usually the reference module installed with the "
                       "program). In the window: the module Algorithm > Compare with Reference "
                       "draws beneath yours, instead of the one the module search finds."),
        QStringLiteral("REF")};
    // The default is filled in from kMatchTolerance, so the help follows that constant without an
    // edit here.
    QCommandLineOption tolerance{
        QStringLiteral("tolerance"),
        QStringLiteral("check: the largest distance in pixels between the two drawings that "
                       "still matches, 0 or more (default %1); NAME=PX sets it for the routine "
                       "NAME (DrawSpline=6) alone. May be given more than once.")
            .arg(kMatchTolerance),
        QStringLiteral("[NAME=]PX")};
    QCommandLineOption weight{
        QStringLiteral("weight"),
        QStringLiteral("check: what the routine NAME's points are worth, 0 or more (default 1): "
                       "its points are the share of the scenes that match, times W. May be "
                       "given more than once."),
        QStringLiteral("NAME=W")};
    QCommandLineOption scenes{
        QStringLiteral("scenes"),
        QStringLiteral("check: run the routines over all scenes (the default), the ordinary "
                       "ones only (the cases a student tries), or the edge cases only."),
        QStringLiteral("all|ordinary|edge")};
    QCommandLineOption budget{
        QStringLiteral("budget"),
        QStringLiteral("check: the processor time the whole check of the module may use, in "
                       "seconds (0: no limit; default 60), and ten times that by the clock; the "
                       "routines not reached within it are hung."),
        QStringLiteral("SECONDS")};
    QCommandLineOption sandbox{
        QStringLiteral("sandbox"),
        QStringLiteral("In the window: run the module, and the reference of Compare with "
                       "Reference, in the sandbox render, check and grade always use (it reads "
                       "only its own folder, the system's libraries and the program's files, "
                       "writes only a scratch folder and has no network); where none can be "
                       "made, say so and run them without one.")};
    QCommandLineOption requireSandbox{
        QStringLiteral("require-sandbox"),
        QStringLiteral("render, check, grade, and the window (where it means --sandbox): where "
                       "the module's process cannot be kept in a sandbox (no bwrap, no user "
                       "namespaces), run nothing and exit with 4 instead of running the module "
                       "without one.")};
    QCommandLineOption undoSteps{
        QStringLiteral("undo-steps"),
        QStringLiteral("Keep at most N steps to undo, the oldest going first; a whole number "
                       "from 1 to 1000000 (default 10000)."),
        QStringLiteral("N")};
    QCommandLineOption undoMemory{
        QStringLiteral("undo-memory"),
        QStringLiteral("Keep at most MB megabytes of steps to undo, the oldest going first; a "
                       "whole number from 1 to 65536 (default 16)."),
        QStringLiteral("MB")};
    QCommandLineOption memoryNotice{
        QStringLiteral("module-memory-notice"),
        QStringLiteral("Say so once, in Debug Output and over the drawing, when the module's "
                       "process has grown by more than MB megabytes of resident memory since "
                       "the module was loaded; a whole number from 0 to 1048576 (0: never; "
                       "default 256)."),
        QStringLiteral("MB")};
    QCommandLineOption memoryLimit{
        QStringLiteral("module-memory-limit"),
        QStringLiteral("Stop the call that makes the module's process hold more than MB "
                       "megabytes of resident memory, and start the module again; a whole "
                       "number from 0 to 1048576 (0: no limit; default 2048)."),
        QStringLiteral("MB")};
    // Help and version are plain options to the parser, which merely records them;
    // ParseCommandLine turns them into modes.
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Print this help and exit.")};
    QCommandLineOption version{QStringList{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Print the version and exit.")};
    // A headless command's worker process: this program started again by the command.
    QCommandLineOption worker{QStringLiteral("internal-worker"), QString(), QStringLiteral("JOB")};
    // A module's process: this program started again by the window.
    QCommandLineOption moduleProcess{QStringLiteral("internal-module")};
    // A check as grade runs it.
    QCommandLineOption referenceDrawings{QStringLiteral("internal-reference-drawings"), QString(),
                                         QStringLiteral("FILE")};
    QCommandLineOption pictures{QStringLiteral("internal-pictures"), QString(),
                                QStringLiteral("FOLDER")};

    // Hidden options are parsed like the others; the flag only makes UsageText pass over them.
    // moduleProcess needs no flag because All() does not list it.
    Options() {
        worker.setFlags(QCommandLineOption::HiddenFromHelp);
        referenceDrawings.setFlags(QCommandLineOption::HiddenFromHelp);
        pictures.setFlags(QCommandLineOption::HiddenFromHelp);
    }

    // The order here is the order of the options in the help. An option left out is unknown to the
    // parser and to TakesNextArgument, which is the case for moduleProcess: ScanCommandLine alone
    // recognises it, and the parser would report it as unknown.
    QList<QCommandLineOption> All() const {
        return {module,       timeout,
                output,       size,
                json,         reference,
                tolerance,    weight,
                scenes,       budget,
                jobs,         merge,
                sandbox,      requireSandbox,
                undoSteps,    undoMemory,
                memoryNotice, memoryLimit,
                help,         version,
                worker,       referenceDrawings,
                pictures};
    }
};

// Starts from a fresh CommandLine, so settings gathered before the problem was found do not reach
// the caller.
CommandLine Error(const QString &text) {
    CommandLine command;
    command.mode = CommandLine::Mode::Error;
    command.error = text;
    return command;
}

// Compares the whole argument, with one dash or two before each name, so -output and --output both
// match. An argument with its value attached (--output=a.png) does not; a caller that wants to
// allow that form cuts it at the equals sign first.
bool IsOneOf(const QString &argument, const QCommandLineOption &option) {
    for (const QString &name : option.names()) {
        if (argument == QLatin1Char('-') + name || argument == QStringLiteral("--") + name) {
            return true;
        }
    }
    return false;
}

// "--module PATH": the next argument is the option's value, not a command or a session.
bool TakesNextArgument(const QString &argument, const Options &options) {
    // --module=PATH carries its value with it, so the argument after it stands on its own.
    if (argument.contains(QLatin1Char('='))) {
        return false;
    }
    const QList<QCommandLineOption> all = options.All();
    return std::any_of(all.begin(), all.end(), [&](const QCommandLineOption &option) {
        // A flag such as --json has no value name and takes nothing, so in "--json check" the word
        // check is still seen as the command.
        return !option.valueName().isEmpty() && IsOneOf(argument, option);
    });
}

// Both bounds are inclusive. Empty text, a fraction such as 1.5 and a number too large for an int
// all make toInt fail and give nullopt, the same as a number out of range.
std::optional<int> WholeNumber(const QString &text, int least, int most) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> NonNegativeNumber(const QString &text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

// One NAME=NUMBER argument taken apart, used for tolerances and weights alike.
struct RoutineValue {
    // Empty for a value without a name.
    QString name;
    double value = 0;
};

// "DrawSpline=2", or with bareAllowed "2"; the name one of the six export names.
std::optional<RoutineValue> ParseRoutineValue(const QString &text, bool bareAllowed) {
    // The split is at the first equals sign. "DrawSpline=2" has it at index 10, giving the name
    // DrawSpline and the number 2; "DrawSpline=2=3" leaves "2=3", which is no number and is
    // refused.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        const std::optional<double> value = NonNegativeNumber(text);
        if (!bareAllowed || !value) {
            return std::nullopt;
        }
        return RoutineValue{QString(), *value};
    }
    const QString name = text.left(equals);
    const std::optional<double> value = NonNegativeNumber(text.mid(equals + 1));
    // The comparison respects letter case, so "drawspline" is not taken for DrawSpline. A misspelt
    // name is an error rather than a value that would apply to no routine.
    const bool known =
        std::any_of(kBuiltInAlgorithms.begin(), kBuiltInAlgorithms.end(),
                    [&](const AlgorithmInfo &info) { return name == QLatin1String(info.name); });
    if (!known || !value) {
        return std::nullopt;
    }
    return RoutineValue{name, *value};
}

// Gives the names as they are typed, for example "-o, --output OUT": one dash for a single letter,
// two for a word, then the value name if there is one.
QString OptionNames(const QCommandLineOption &option) {
    QStringList names;
    for (const QString &name : option.names()) {
        names.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    }
    QString text = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty()) {
        text += QLatin1Char(' ') + option.valueName();
    }
    return text;
}

// The description wrapped into the column after the names.
QString OptionHelp(const QCommandLineOption &option) {
    const QString names = QStringLiteral("  ") + OptionNames(option);
    const QString indent(kNameColumn, QLatin1Char(' '));
    // The strict comparison keeps at least one blank before the description. "
    // --module-memory-notice MB" has 27 characters and is padded to 28; "  --scenes
    // all|ordinary|edge" has exactly 28, so its description begins on the next line.
    QString text = names.size() < kNameColumn ? names.leftJustified(kNameColumn)
                                              : names + QLatin1Char('\n') + indent;
    // Counted apart from the text, which may already hold a line break; either way the text now
    // ends at the description column.
    qsizetype column = kNameColumn;
    bool lineEmpty = true;
    for (const QString &word : option.description().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word: at column 70 a word of 8 letters ends at 79 and
        // stays, one of 9 moves down. The lineEmpty test lets a word wider than the whole column
        // stand on a line of its own instead of leaving an empty line before it.
        if (!lineEmpty && column + 1 + word.size() > kLineWidth) {
            text += QLatin1Char('\n') + indent;
            column = kNameColumn;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            text += QLatin1Char(' ');
            ++column;
        }
        text += word;
        column += word.size();
        lineEmpty = false;
    }
    return text + QLatin1Char('\n');
}

// A mistyped command ("chek") rather than a session file: a plain word that names no file.
bool LooksLikeACommand(const QString &argument) {
    // "chek" matches, while "work.crv415" or "./chek" does not, because of the dot, digits or
    // slash. The empty string does not match either, so a start without a session is not mistaken
    // for a wrong command.
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z-]*$"));
    // A relative name is looked up in the current folder, so a session file that really is called
    // "chek" can still be opened.
    return word.match(argument).hasMatch() && !QFileInfo::exists(argument);
}

} // namespace

// Sorts the start by looking at the strings alone, without checking values. The first help or
// version option found decides at once, then a worker option, then a command word; whatever is
// left is the window. A wrong argument does not matter here: "--nonsense --help" still yields
// Help, though the parser would refuse it.
Startup ScanCommandLine(const QStringList &arguments) {
    const Options options;
    // Counts only as the sole argument after the program name. With anything beside it the scan
    // goes on as for an ordinary start.
    if (arguments.size() == 2 && IsOneOf(arguments[1], options.moduleProcess)) {
        return Startup::ModuleProcess;
    }
    bool headless = false;
    bool worker = false;
    bool commandSeen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        // What follows a bare -- is no option, so a file named --help behind it does not ask for
        // the help.
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (IsOneOf(argument, options.help)) {
            return Startup::Help;
        }
        if (IsOneOf(argument, options.version)) {
            return Startup::Version;
        }
        // Cutting at the equals sign accepts both --internal-worker JOB and --internal-worker=JOB.
        // The loop goes on after a match, so a help or version option further on still wins.
        if (IsOneOf(argument.section(QLatin1Char('='), 0, 0), options.worker)) {
            worker = true;
        }
        if (argument.startsWith(QLatin1Char('-'))) {
            // Steps over the option's value; otherwise "--module check" would start the check
            // command instead of loading a module named check. By the same rule "--module --help"
            // takes --help as the path. When the value is missing at the end of the list, the
            // index passes the end and the loop stops.
            i += TakesNextArgument(argument, options) ? 1 : 0;
        } else if (!commandSeen) {
            // Only the first plain word can be a command, as in ParseCommandLine; a later "check"
            // is just another argument.
            commandSeen = true;
            headless = headless || argument == kRender || argument == kCheck || argument == kGrade;
        }
    }
    if (worker) {
        return Startup::Worker;
    }
    return headless ? Startup::Headless : Startup::Window;
}

// Works in a fixed order: syntax, the modes that need nothing else, the command word, options that
// do not belong to that command, then the values. Later steps rely on earlier ones, as the notes
// below show. Without a command word the mode keeps its initial value.
CommandLine ParseCommandLine(const QStringList &arguments) {
    const Options options;
    QCommandLineParser parser;
    // Lets -module PATH mean the same as --module PATH, which is also how IsOneOf reads it. The
    // price is that a short option cannot have its value glued on: -j4 is looked up as an option
    // called j4.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options.All());
    // parse, unlike process, neither prints nor exits on a bad argument, so the problem can be
    // returned like the others.
    if (!parser.parse(arguments)) {
        // The parser's sentence ends in a full stop; the program's lines end without one.
        QString text = parser.errorText();
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
        return Error(text);
    }
    CommandLine command;
    // Help, version and worker return before the values are looked at, so "--help --module-timeout
    // x" gives the help and no error.
    if (parser.isSet(options.help)) {
        command.mode = CommandLine::Mode::Help;
        return command;
    }
    if (parser.isSet(options.version)) {
        command.mode = CommandLine::Mode::Version;
        return command;
    }
    if (parser.isSet(options.worker)) {
        command.mode = CommandLine::Mode::Worker;
        // The job text is handed on as it came, and the other options are ignored in this mode.
        command.workerJob = parser.value(options.worker);
        return command;
    }
    if (parser.isSet(options.module)) {
        // value gives the last one when an option is repeated. An empty path can still arrive,
        // from --module= or an empty quoted argument.
        const QString path = parser.value(options.module);
        if (path.isEmpty()) {
            return Error(QStringLiteral("--module needs the path of a module"));
        }
        // Made absolute against the current folder now, so the path keeps its meaning if the
        // folder changes later. The file need not exist; that is not tested here.
        command.modulePath = QFileInfo(path).absoluteFilePath();
    }
    if (parser.isSet(options.timeout)) {
        command.moduleTimeout = NonNegativeNumber(parser.value(options.timeout));
        // Fractions such as 0.5 are fine, and 0 is stored as a value of its own, different from an
        // option not given. The message writes the limit in digits, so it has to be kept in step
        // with kMaxModuleTimeoutSeconds, as does the one for --budget.
        if (!command.moduleTimeout || *command.moduleTimeout > kMaxModuleTimeoutSeconds) {
            return Error(
                QStringLiteral("--module-timeout needs a number of seconds from 0 to 1000000: ") +
                parser.value(options.timeout));
        }
    }

    QStringList positional = parser.positionalArguments();
    // value(0) gives an empty string for an empty list, which matches no command. The matching
    // word is removed below, so that only files or folders remain in the list.
    const QString verb = positional.value(0);
    if (verb == kRender) {
        command.mode = CommandLine::Mode::Render;
        positional.removeFirst();
    } else if (verb == kCheck) {
        command.mode = CommandLine::Mode::Check;
        positional.removeFirst();
    } else if (verb == kGrade) {
        command.mode = CommandLine::Mode::Grade;
        positional.removeFirst();
    }
    const bool render = command.mode == CommandLine::Mode::Render;
    const bool grade = command.mode == CommandLine::Mode::Grade;
    // grade takes the check's options and hands them on.
    const bool check = command.mode == CommandLine::Mode::Check || grade;

    // An option that has no effect in the chosen mode is refused instead of being silently
    // ignored; the tests for the other options further down do the same.
    if (!render && !grade && parser.isSet(options.output)) {
        return Error(QStringLiteral("-o belongs to the render and grade commands"));
    }
    if (!render && parser.isSet(options.size)) {
        return Error(QStringLiteral("--size belongs to the render command"));
    }
    if (!grade && (parser.isSet(options.jobs) || parser.isSet(options.merge))) {
        return Error(QStringLiteral("-j and --merge belong to the grade command"));
    }
    if (grade) {
        // Without -o the value is empty, so one test covers both a missing option and an empty
        // name.
        command.outputPath = parser.value(options.output);
        if (command.outputPath.isEmpty()) {
            return Error(QStringLiteral("grade needs -o OUT"));
        }
        command.merge = parser.isSet(options.merge);
        command.submissions = positional;
        // The check tests further down apply to grade too, and one of them refuses leftover
        // arguments; with the list emptied here the submissions do not trip it.
        positional.clear();
        if (command.submissions.isEmpty()) {
            return Error(command.merge ? QStringLiteral("grade --merge needs the folders to join")
                                       : QStringLiteral("grade needs at least one submission"));
        }
        if (parser.isSet(options.module)) {
            return Error(QStringLiteral("grade takes the modules as SUBMISSION, not --module"));
        }
        // Joining finished grade folders needs no reference, while grading does.
        if (!command.merge && !parser.isSet(options.reference)) {
            return Error(QStringLiteral("grade needs --reference REF"));
        }
        if (parser.isSet(options.jobs)) {
            bool ok = false;
            command.jobs = parser.value(options.jobs).toInt(&ok);
            if (!ok || command.jobs < 1 || command.jobs > kMostJobs) {
                // The user's text is inserted last. With chained arg calls, a %1 typed by the user
                // would otherwise be replaced by the next value. The messages for the other number
                // options keep the same order.
                return Error(QStringLiteral("-j needs a number of checks from 1 to %1: %2")
                                 .arg(kMostJobs)
                                 .arg(parser.value(options.jobs)));
            }
        }
        // Has to be tested here, because the later test on --json counts grade as a check and
        // would let it through.
        if (parser.isSet(options.json)) {
            return Error(QStringLiteral(
                "grade writes its JSON into OUT/report.json; --json belongs to check"));
        }
    }
    // Requiring a sandbox also turns it on for the window. RunProgram looks at requireSandbox only
    // after ModuleBox::Use has reported a problem, so the request itself has to be made through
    // sandbox.
    command.requireSandbox = parser.isSet(options.requireSandbox);
    // render, check and grade box the module whether asked or not.
    command.sandbox = parser.isSet(options.sandbox) || command.requireSandbox;
    if (parser.isSet(options.referenceDrawings)) {
        command.referenceDrawings = parser.value(options.referenceDrawings);
    }
    if (parser.isSet(options.pictures)) {
        command.picturesFolder = parser.value(options.pictures);
    }
    // check is true for grade as well, so these options pass for both commands even though the
    // message names only one.
    if (!check && (parser.isSet(options.json) || parser.isSet(options.tolerance) ||
                   parser.isSet(options.weight) || parser.isSet(options.scenes) ||
                   parser.isSet(options.budget))) {
        return Error(QStringLiteral(
            "--json, --tolerance, --weight, --scenes and --budget belong to the check command"));
    }
    if ((render || check) &&
        (parser.isSet(options.undoSteps) || parser.isSet(options.undoMemory))) {
        return Error(QStringLiteral("--undo-steps and --undo-memory belong to the window"));
    }
    if (parser.isSet(options.undoSteps)) {
        const std::optional<int> steps =
            WholeNumber(parser.value(options.undoSteps), 1, kMostUndoSteps);
        if (!steps) {
            return Error(QStringLiteral("--undo-steps needs a whole number from 1 to %1: %2")
                             .arg(kMostUndoSteps)
                             .arg(parser.value(options.undoSteps)));
        }
        // Without the option the limit keeps the value undoLimits starts with; steps and bytes are
        // set independently of each other.
        command.undoLimits.steps = *steps;
    }
    if ((render || check) &&
        (parser.isSet(options.memoryNotice) || parser.isSet(options.memoryLimit))) {
        return Error(QStringLiteral(
            "--module-memory-notice and --module-memory-limit belong to the window"));
    }
    // Each pair ties an option to the field it fills, so the two share one range and one message.
    // The pairs hold pointers, which lets the assignment in the loop reach command itself. Unlike
    // the undo options, 0 is allowed and is passed on as a value.
    for (const auto &[option, value] :
         {std::pair{&options.memoryNotice, &command.moduleMemoryNotice},
          std::pair{&options.memoryLimit, &command.moduleMemoryLimit}}) {
        if (parser.isSet(*option)) {
            *value = WholeNumber(parser.value(*option), 0, kMostModuleMegabytes);
            // Tests whether there is a value, not whether it is zero: "--module-memory-limit 0"
            // gives an optional that holds 0 and passes.
            if (!*value) {
                return Error(QStringLiteral("--%1 needs a whole number of megabytes from 0 to "
                                            "%2: %3")
                                 .arg(option->names().constFirst())
                                 .arg(kMostModuleMegabytes)
                                 .arg(parser.value(*option)));
            }
        }
    }
    if (parser.isSet(options.undoMemory)) {
        const std::optional<int> megabytes =
            WholeNumber(parser.value(options.undoMemory), 1, kMostUndoMegabytes);
        if (!megabytes) {
            return Error(QStringLiteral("--undo-memory needs a whole number of megabytes from 1 "
                                        "to %1: %2")
                             .arg(kMostUndoMegabytes)
                             .arg(parser.value(options.undoMemory)));
        }
        // Widened before the multiplication, since from 2048 megabytes on the product no longer
        // fits a 32-bit int. For 16 megabytes the result is 16777216.
        command.undoLimits.bytes = int64_t{*megabytes} * 1024 * 1024;
    }
    if (render && parser.isSet(options.reference)) {
        return Error(QStringLiteral("--reference belongs to the check command and the window"));
    }
    // In practice this catches check alone, as grade has already emptied the list.
    if (check && !positional.isEmpty()) {
        return Error(QStringLiteral("check takes no file: ") + positional.front());
    }
    if (positional.size() > 1) {
        return Error(QStringLiteral("more than one session file: ") + positional.join(u' '));
    }
    // Empty when no session was named, which the window accepts and render refuses further down.
    command.sessionPath = positional.value(0);
    // Limited to the window: after render a plain word is already known to be the session, even if
    // no such file exists.
    if (command.mode == CommandLine::Mode::Window && LooksLikeACommand(command.sessionPath)) {
        return Error(QStringLiteral("unknown command '%1'").arg(command.sessionPath));
    }
    // Can be true only for check, because the other modes have returned an error for --json by
    // now.
    command.json = parser.isSet(options.json);

    if (parser.isSet(options.reference)) {
        const QString path = parser.value(options.reference);
        if (path.isEmpty()) {
            return Error(QStringLiteral("--reference needs the path of a module"));
        }
        // Stored before the check block, which uses its presence to decide whether tolerances and
        // weights make sense.
        command.referencePath = QFileInfo(path).absoluteFilePath();
    }
    if (check) {
        if ((parser.isSet(options.tolerance) || parser.isSet(options.weight)) &&
            !command.referencePath) {
            return Error(QStringLiteral("--tolerance and --weight need --reference"));
        }
        // The values come in the order typed, so a later one for the same routine replaces the
        // earlier. Bare and named values are stored apart: "--tolerance 3 --tolerance
        // DrawSpline=6" sets 3 in general and 6 for DrawSpline, in either order.
        for (const QString &value : parser.values(options.tolerance)) {
            const std::optional<RoutineValue> tolerance = ParseRoutineValue(value, true);
            if (!tolerance) {
                return Error(QStringLiteral("--tolerance needs a number of pixels, 0 or more, or "
                                            "NAME=PX for a routine NAME: ") +
                             value);
            }
            // An empty name is how ParseRoutineValue marks a bare number.
            if (tolerance->name.isEmpty()) {
                command.tolerance = tolerance->value;
            } else {
                command.tolerances[tolerance->name] = tolerance->value;
            }
        }
        for (const QString &value : parser.values(options.weight)) {
            // A bare number is not allowed here, so "--weight 2" is an error: a weight always
            // belongs to one named routine.
            const std::optional<RoutineValue> weight = ParseRoutineValue(value, false);
            if (!weight) {
                return Error(QStringLiteral("--weight needs NAME=W, a routine NAME and a number W, "
                                            "0 or more: ") +
                             value);
            }
            command.weights[weight->name] = weight->value;
        }
        if (parser.isSet(options.budget)) {
            // As with the module timeout, 0 is kept as a given value and fractions are accepted.
            command.budget = NonNegativeNumber(parser.value(options.budget));
            if (!command.budget || *command.budget > kMaxModuleTimeoutSeconds) {
                return Error(
                    QStringLiteral("--budget needs a number of seconds from 0 to 1000000: ") +
                    parser.value(options.budget));
            }
        }
        if (parser.isSet(options.scenes)) {
            const QString set = parser.value(options.scenes);
            if (set == QStringLiteral("ordinary")) {
                command.scenes = SceneSelection::Ordinary;
            } else if (set == QStringLiteral("edge")) {
                command.scenes = SceneSelection::Edge;
            } else if (set != QStringLiteral("all")) {
                // "all" sets nothing and leaves scenes at its initial value; only a word that is
                // none of the three ends up here. Letter case counts.
                return Error(QStringLiteral("--scenes needs all, ordinary or edge: ") + set);
            }
        }
    }
    if (render) {
        if (command.sessionPath.isEmpty()) {
            return Error(QStringLiteral("render needs a session file"));
        }
        // Kept as typed, unlike the module paths: made absolute, the - for standard output would
        // turn into a file in the current folder.
        command.outputPath = parser.value(options.output);
        if (command.outputPath.isEmpty()) {
            return Error(QStringLiteral("render needs -o OUT"));
        }
        if (parser.isSet(options.size)) {
            // Five digits at most keep toInt clear of overflow; the real limit is tested below.
            static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
            const auto match = pattern.match(parser.value(options.size));
            // Text that does not match becomes 0 by 0 and fails the same range test as a bad
            // number, so one message serves both. "800x600" passes; "0x600" and "20000x10" match
            // the pattern but are out of range.
            const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
            const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
            if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide) {
                return Error(QStringLiteral("--size needs WIDTHxHEIGHT, each 1 to %1: %2")
                                 .arg(kLargestSide)
                                 .arg(parser.value(options.size)));
            }
            command.drawingSize = QSize(width, height);
        }
    }
    return command;
}

// The synopsis and the command list are written by hand, while the option list is built from
// Options. A new option therefore shows up in the list by itself but has to be added to the
// synopsis here.
QString UsageText() {
    QString text = QStringLiteral(
        "Usage: crv415 [--module PATH] [--reference REF] [--module-timeout SECONDS]\n"
        "              [--undo-steps N] [--undo-memory MB] [--module-memory-notice MB]\n"
        "              [--module-memory-limit MB] [SESSION]\n"
        "       crv415 render SESSION -o OUT [--size WxH] [--module PATH] [--module-timeout "
        "SECONDS]\n"
        "       crv415 check [--reference REF [--tolerance [NAME=]PX]...\n"
        "                    [--weight NAME=W]...] [--scenes all|ordinary|edge]\n"
        "                    [--budget SECONDS] [--json] [--module PATH]\n"
        "                    [--module-timeout SECONDS]\n"
        "       crv415 grade --reference REF -o OUT [-j N] [--tolerance [NAME=]PX]...\n"
        "                    [--weight NAME=W]... [--scenes all|ordinary|edge]\n"
        "                    [--budget SECONDS] [--module-timeout SECONDS] SUBMISSION...\n"
        "       crv415 grade --merge -o OUT FOLDER...\n"
        "       (render, check and grade also take --require-sandbox)\n"
        "\n"
        "Place control points with the mouse and see a curve module of your own draw\n"
        "through them. SESSION is a .crv415 file saved by File > Save. The toolkit's own\n"
        "options (-platform NAME, -style NAME, ...) are taken as well.\n"
        "\n"
        "Commands that need no display (each runs the module in a process of its own):\n"
        "  render    draw the session's drawing area into a picture\n"
        "  check     run every routine of the module over a fixed set of scenes and give\n"
        "            each a verdict; with --reference, compare what it draws\n"
        "  grade     check every SUBMISSION (a module, or a folder holding " CRV415_MODULE_FILE_NAME
        "\n"
        "            or build/" CRV415_MODULE_FILE_NAME
        ") against the reference and write grades.csv,\n"
        "            index.html, a page per student and report.json into OUT\n"
        "\n"
        "Options:\n");
    const Options options;
    for (const QCommandLineOption &option : options.All()) {
        // The internal options are left out here, though the parser accepts them.
        if (!(option.flags() & QCommandLineOption::HiddenFromHelp)) {
            text += OptionHelp(option);
        }
    }
    // These numbers are plain text, so a change to what a command returns has to be repeated here.
    text += QStringLiteral(
        "\n"
        "Exit codes:\n"
        "  crv415            0; 2 for a wrong option, command or argument (named on\n"
        "                    standard error), or when there is no display\n"
        "  --help, --version 0; 1 when standard output cannot be written\n"
        "  render            0 written; 1 the picture cannot be written; 2 the session\n"
        "                    file, the module or the session's algorithm is missing or\n"
        "                    unreadable, or OUT's suffix names no format; 3 the module\n"
        "                    faulted, hung or ended the process\n"
        "  check             0 every routine matches (without --reference: the module has\n"
        "                    a routine and none faulted or hung); 1 otherwise; 2 the module\n"
        "                    or the reference cannot be loaded; 3 the report cannot be\n"
        "                    written\n"
        "  grade             0 every submission was graded (whatever its points); 1 OUT\n"
        "                    cannot be written; 2 the reference cannot be loaded, or a\n"
        "                    folder to merge is not a grade folder or does not fit\n"
        "  render, check, grade with --require-sandbox: 4 no sandbox that confines\n"
        "                    the module can be made\n"
        "\n"
        "Report bugs through the project's issue tracker.\n");
    return text;
}

// The version comes from the caller and replaces the %1; other text added here must not contain a
// percent sign followed by a digit, or arg could take it for a placeholder.
QString VersionText(const QString &version) {
    return QStringLiteral("crv415 %1\n"
                          "Copyright (c) 2026 The CRV415 developers\n"
                          "Free software under the MIT License: you may use, copy, change and\n"
                          "share it; it comes without any warranty (see LICENSE).\n")
        .arg(version);
}

} // namespace crv415
