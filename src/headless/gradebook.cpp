/*
 * Turns the checks' reports into three texts held in memory: a CSV of points, a page for the class
 * and a page for one student. The three formatters take the same list of routines, which sets the
 * order of columns and parts, and look up points and verdicts through RoutineReport. A student
 * whose status is not "graded" shows that status where a verdict would stand. Nothing is kept
 * between calls and no file is written here, so the caller must store the results under the names
 * the links use.
 */
#include "headless/gradebook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <cmath>
#include <map>

namespace crv415 {

namespace {

// What the student's page shows of the log at most; the whole is beside it.
constexpr qsizetype kLogShown = 64 * 1024;

const QString kGraded = QStringLiteral("graded");

// Escapes &, <, > and the double quote, but not the apostrophe, so attributes built with it must
// stand in double quotes. Apply it once only: a second pass would show the entities themselves.
QString Html(const QString &text) {
    return text.toHtmlEscaped();
}

// A link to a file in a folder of OUT, whatever the name holds.
QString Href(const QString &path) {
    // The slash is left as it is, so a path keeps its levels, while a # or ? in a name cannot
    // start a fragment or query: "a b#1" becomes "a%20b%231". The result holds no character that
    // Html would change.
    return QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
}

// Two decimals with a dot in every locale, so the comma stays free as the CSV separator. Rounding
// is for show only: three routines at one third each read 0.33, and their total, summed before
// rounding, reads 1.00.
QString Points(double points) {
    return QString::number(points, 'f', 2);
}

// Takes the first routine of that name in the check. If there is none, or the check is empty, the
// empty object makes the callers' lookups fall back to their defaults: 0 points, an empty verdict.
QJsonObject RoutineReport(const StudentGrade &student, const QString &name) {
    for (const QJsonValue &routine : student.check.value(QStringLiteral("routines")).toArray()) {
        if (routine[QStringLiteral("name")].toString() == name) {
            return routine.toObject();
        }
    }
    return {};
}

// One field of a CSV row, quoted when it holds a comma, a quote or a line break. A field that
// a spreadsheet would take for a formula (=, +, -, @ first) gets an apostrophe before it, so
// that a folder's name cannot compute anything in the gradebook.
QString CsvField(const QString &given) {
    static const QString formulaStarts = QStringLiteral("=+-@");
    // The apostrophe is added before the test for quoting, so both can apply: =1,2 becomes '=1,2
    // and then goes out in double quotes. front() needs the test for an empty field before it.
    const QString text = !given.isEmpty() && formulaStarts.contains(given.front())
                             ? QLatin1Char('\'') + given
                             : given;
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    // A quote inside a quoted field is written twice: a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A word for a shell: quoted unless it is plainly safe.
QString ShellWord(const QString &word) {
    static const QString safe =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./=+:,");
    // An empty word is not plain: left bare it would vanish from the command line, so it goes out
    // as two single quotes.
    const bool plain = !word.isEmpty() && std::all_of(word.begin(), word.end(),
                                                      [](QChar c) { return safe.contains(c); });
    if (plain) {
        return word;
    }
    QString quoted = word;
    // Nothing can be escaped inside single quotes, so each one closes the quoting, adds an escaped
    // quote and opens it again: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The verdict classes here are those VerdictClass returns. The text goes into the page unescaped,
// so a < or & in it would break the page as XML, and fromLatin1 in Head keeps it to Latin-1
// characters.
const char *const kStyle = R"(
body { font-family: sans-serif; margin: 1.5em; color: #222; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 0.3em 0.6em; text-align: left; }
td.points { text-align: right; }
a { color: inherit; }
.matches { background: #b8e6b0; }
.differs { background: #ffd59a; }
.faulted { background: #f4a6a6; }
.hung { background: #d9b8f0; }
.missing { background: #d8d8d8; }
.notgraded { background: #f4f4f4; }
.meta { color: #555; font-size: 0.9em; }
pre { background: #f6f6f6; padding: 0.6em; overflow-x: auto; max-height: 30em; }
figure { margin: 0.5em 0; }
img { border: 1px solid #888; max-width: 100%; }
.key span { padding: 0 0.4em; }
)";

// Goes into class attributes without escaping, so only the five known words are passed through.
// Statuses, "not in reference" and an empty verdict get notgraded; "not loaded" as it stands would
// name two classes, not and loaded.
QString VerdictClass(const QString &verdict) {
    if (verdict == QStringLiteral("matches") || verdict == QStringLiteral("differs") ||
        verdict == QStringLiteral("faulted") || verdict == QStringLiteral("hung") ||
        verdict == QStringLiteral("missing")) {
        return verdict;
    }
    return QStringLiteral("notgraded");
}

// Whether the student's page gives the routine a part of its own.
bool HasSection(const QString &verdict) {
    // Decides both which links carry a fragment and which parts FormatStudentPage writes, so the
    // two agree. It looks at the verdict alone; callers test the status themselves.
    return verdict != QStringLiteral("matches") && verdict != QStringLiteral("not in reference");
}

// Leaves body and html open for the caller to close. Both values go in with one arg call, which
// does not scan inserted text again, so a title holding %2 stays as it is.
QString Head(const QString &title) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n"
                          "<title>%1</title>\n<style>%2</style>\n</head>\n<body>\n")
        .arg(Html(title), QString::fromLatin1(kStyle));
}

QString MetaLine(const QJsonObject &meta) {
    const QJsonObject reference = meta.value(QStringLiteral("reference")).toObject();
    return QStringLiteral("<p class=\"meta\">crv415 %1, scene set %2 (%3 scenes), reference %4 "
                          "(SHA-256 %5)</p>\n")
        .arg(Html(meta.value(QStringLiteral("programVersion")).toString()))
        .arg(meta.value(QStringLiteral("sceneSetVersion")).toInt())
        .arg(Html(meta.value(QStringLiteral("sceneSelection")).toString()),
             Html(reference.value(QStringLiteral("path")).toString()),
             Html(reference.value(QStringLiteral("sha256")).toString()));
}

// Returns plain text, which callers must pass through Html. An id the check does not list comes
// back alone, so the sentence around it still reads.
QString SceneWords(const QJsonObject &check, const QString &id) {
    for (const QJsonValue &scene : check.value(QStringLiteral("scenes")).toArray()) {
        if (scene[QStringLiteral("id")].toString() == id) {
            return QStringLiteral("%1 (%2 scene: %3)")
                .arg(id, scene[QStringLiteral("kind")].toString(),
                     scene[QStringLiteral("name")].toString());
        }
    }
    return id;
}

// The verdict in words, and what to do next.
QString Advice(const QJsonObject &check, const QJsonObject &routine, bool pictured) {
    // The result is markup: words and next are put together from fixed text, numbers and text
    // already escaped, so the caller adds it unchanged.
    const QString verdict = routine.value(QStringLiteral("verdict")).toString();
    const QString name = routine.value(QStringLiteral("name")).toString();
    const double tolerance = routine.value(QStringLiteral("tolerance")).toDouble();
    QString words;
    QString next;
    if (verdict == QStringLiteral("differs")) {
        const QString id = routine.value(QStringLiteral("tellingSceneId")).toString();
        QJsonValue distance;
        for (const QJsonValue &scene : routine.value(QStringLiteral("scenes")).toArray()) {
            if (scene[QStringLiteral("id")].toString() == id) {
                distance = scene[QStringLiteral("distance")];
            }
        }
        if (distance.isNull()) {
            words = QStringLiteral("In scene %1 one of the two drawings is empty where the other "
                                   "draws.")
                        .arg(Html(SceneWords(check, id)));
        } else {
            words =
                QStringLiteral("In scene %1 your curve lies up to %2 px from the reference's "
                               "(%3 px still matches)%4.")
                    .arg(Html(SceneWords(check, id)), QString::number(distance.toDouble(), 'f', 1),
                         QString::number(tolerance, 'f', 1),
                         pictured ? QStringLiteral(", at the ringed place") : QString());
        }
        // The detail goes in last: chained arg calls scan the whole text again, and a percent sign
        // with a digit in it would be taken for a place marker by a later call.
        words += QStringLiteral(" Over all scenes it matches in %1 of %2; %3.")
                     .arg(routine.value(QStringLiteral("scenesMatched")).toInt())
                     .arg(routine.value(QStringLiteral("scenesGraded")).toInt())
                     .arg(Html(routine.value(QStringLiteral("detail")).toString()));
        next = QStringLiteral("Open the scene in the window with the command below: Compare with "
                              "Reference is on, so the reference's curve lies beneath yours. Look "
                              "where the two part; the module guide (module-guide.md) says what "
                              "the reference draws for %1: the formula, the samples, the "
                              "parameter values and the knots.")
                   .arg(Html(name));
    } else if (verdict == QStringLiteral("faulted")) {
        words = QStringLiteral("%1 faulted in %2 scene(s), first in scene %3: %4.")
                    .arg(Html(name))
                    .arg(routine.value(QStringLiteral("faults")).toInt())
                    .arg(Html(SceneWords(
                             check, routine.value(QStringLiteral("firstFaultSceneId")).toString())),
                         Html(routine.value(QStringLiteral("firstFault")).toString()));
        next = QStringLiteral("Open the scene in the window to see the fault where it happens. "
                              "Look for a read or write past the end of an array, a division by "
                              "zero or a pointer that is not set, for this scene's number of "
                              "points and parameters.");
    } else if (verdict == QStringLiteral("hung")) {
        words = QStringLiteral("%1 did not finish: %2 (%3).")
                    .arg(Html(name), Html(routine.value(QStringLiteral("firstHang")).toString()),
                         Html(routine.value(QStringLiteral("firstHangScene")).toString()));
        next = QStringLiteral("Look for a loop whose end depends on the scene's parameters (a "
                              "step of 0, a count that never falls), or a wait for input.");
    } else if (verdict == QStringLiteral("missing")) {
        words = QStringLiteral("Your module does not export %1, and the reference does.")
                    .arg(Html(name));
        next = QStringLiteral("Export it under exactly this name: not static, and in C++ inside "
                              "extern \"C\". The scene below shows what the reference draws.");
    }
    return QStringLiteral("<p>%1</p>\n<p><b>What to do next:</b> %2</p>\n").arg(words, next);
}

// What the sandbox refused the module, when it refused anything.
QString RefusedSection(const QJsonObject &check) {
    const QJsonObject sandbox = check.value(QStringLiteral("sandbox")).toObject();
    const QJsonArray refused = sandbox.value(QStringLiteral("refused")).toArray();
    const qint64 notExamined = sandbox.value(QStringLiteral("opensNotExamined")).toInteger();
    // A check without a sandbox entry gives an empty list and 0, and so no section. The count
    // alone is enough for one: with no refusals listed and 3 opens not examined, the list holds
    // just that line.
    if (refused.isEmpty() && notExamined <= 0) {
        return {};
    }
    QString section = QStringLiteral("<h2 id=\"refused\">What the sandbox refused</h2>\n<ul>\n");
    for (const QJsonValue &open : refused) {
        section +=
            QStringLiteral("<li>%1</li>\n").arg(Html(open[QStringLiteral("text")].toString()));
    }
    if (notExamined > 0) {
        section +=
            QStringLiteral("<li>and %1 more failed open(s), not examined</li>\n").arg(notExamined);
    }
    return section + QStringLiteral("</ul>\n");
}

} // namespace

QString StudentFolderName(const QString &name) {
    // Separators are replaced first, then the start is tested: "a/b" gives "a_b", ".." gives "_.."
    // and an empty name gives "_". The class page builds its links with this, so the folders must
    // be named by it too.
    QString safe = name;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    safe.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.'))) {
        safe.prepend(QLatin1Char('_'));
    }
    return safe;
}

// The points are read from the report, not worked out here. The status is not consulted, so 0 for
// an ungraded student comes from a check without that routine.
double RoutinePoints(const StudentGrade &student, const QString &routine) {
    return RoutineReport(student, routine).value(QStringLiteral("points")).toDouble(0);
}

double TotalPoints(const StudentGrade &student, const QStringList &routines) {
    double total = 0;
    for (const QString &routine : routines) {
        total += RoutinePoints(student, routine);
    }
    return total;
}

// For a graded student whose report lacks the routine this is an empty string, which VerdictClass
// shows as notgraded.
QString RoutineVerdict(const StudentGrade &student, const QString &routine) {
    if (student.status != kGraded) {
        return student.status;
    }
    return RoutineReport(student, routine).value(QStringLiteral("verdict")).toString();
}

// Header and rows walk the same list, so the columns line up, and a missing routine still fills
// its column with 0.00. Formatted numbers hold no comma or quote and so skip CsvField.
QByteArray FormatGradesCsv(const QStringList &routines, const std::vector<StudentGrade> &students) {
    QString text = QStringLiteral("student");
    for (const QString &routine : routines) {
        text += QLatin1Char(',') + CsvField(routine);
    }
    text += QStringLiteral(",total,status\r\n");
    for (const StudentGrade &student : students) {
        text += CsvField(student.name);
        for (const QString &routine : routines) {
            text += QLatin1Char(',') + Points(RoutinePoints(student, routine));
        }
        text += QLatin1Char(',') + Points(TotalPoints(student, routines)) + QLatin1Char(',') +
                CsvField(student.status) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QByteArray FormatClassPage(const QJsonObject &meta, const QStringList &routines,
                           const std::vector<StudentGrade> &students) {
    QString page = Head(QStringLiteral("Grades"));
    page += QStringLiteral("<h1>Grades: %1 students</h1>\n").arg(students.size());
    page += MetaLine(meta);
    page += QStringLiteral("<p class=\"key\">");
    for (const QString &verdict :
         {QStringLiteral("matches"), QStringLiteral("differs"), QStringLiteral("faulted"),
          QStringLiteral("hung"), QStringLiteral("missing")}) {
        page += QStringLiteral("<span class=\"%1\">%1</span> ").arg(verdict);
    }
    page +=
        QStringLiteral("Each cell: the routine's points (weight times the share of scenes "
                       "that match) and its verdict; a cell links to the student's page.</p>\n");
    page += QStringLiteral("<table>\n<tr><th>student</th>");
    for (const QString &routine : routines) {
        page += QStringLiteral("<th>%1</th>").arg(Html(routine));
    }
    page += QStringLiteral("<th>total</th><th>status</th></tr>\n");
    std::map<QString, std::map<QString, int>> counts;
    for (const StudentGrade &student : students) {
        const QString folder = Href(StudentFolderName(student.name));
        // Folder and name go in with one arg call: the folder may hold codes such as %20, which a
        // further call would take for place markers.
        page += QStringLiteral("<tr><td><a href=\"%1/index.html\">%2</a></td>")
                    .arg(folder, Html(student.name));
        for (const QString &routine : routines) {
            const QString verdict = RoutineVerdict(student, routine);
            // Counted while the rows are written, so the second table can only follow the first.
            // The key is the verdict or the status, so "not loaded" and the like get rows of their
            // own there.
            ++counts[routine][verdict];
            // A routine that does not match has a part of the page of its own.
            const QString part = student.status == kGraded && HasSection(verdict)
                                     ? QLatin1Char('#') + Href(routine)
                                     : QString();
            page +=
                QStringLiteral("<td class=\"points %1\"><a href=\"%2/index.html%3\">%4 %5</a></td>")
                    .arg(VerdictClass(verdict), folder, part,
                         Points(RoutinePoints(student, routine)), Html(verdict));
        }
        page += QStringLiteral("<td class=\"points\">%1</td><td>%2</td></tr>\n")
                    .arg(Points(TotalPoints(student, routines)), Html(student.status));
    }
    page +=
        QStringLiteral("</table>\n<h2>Verdicts per routine</h2>\n<table>\n<tr><th>verdict</th>");
    for (const QString &routine : routines) {
        page += QStringLiteral("<th>%1</th>").arg(Html(routine));
    }
    page += QStringLiteral("</tr>\n");
    QStringList verdicts;
    // Collects each verdict once, in the order of the sorted maps: with routine A having differs
    // and matches, and B faulted and matches, the rows are differs, matches, faulted.
    for (const auto &[routine, perVerdict] : counts) {
        for (const auto &[verdict, count] : perVerdict) {
            if (!verdicts.contains(verdict)) {
                verdicts.append(verdict);
            }
        }
    }
    for (const QString &verdict : verdicts) {
        page += QStringLiteral("<tr><td class=\"%1\">%2</td>")
                    .arg(VerdictClass(verdict), Html(verdict));
        for (const QString &routine : routines) {
            // Indexing adds a 0 for a pair that never came up, so the table has no gaps. The loop
            // runs over verdicts, not over the map that grows.
            page += QStringLiteral("<td class=\"points\">%1</td>").arg(counts[routine][verdict]);
        }
        page += QStringLiteral("</tr>\n");
    }
    page += QStringLiteral("</table>\n<p><a href=\"grades.csv\">grades.csv</a> · "
                           "<a href=\"report.json\">report.json</a></p>\n</body>\n</html>\n");
    return page.toUtf8();
}

QByteArray FormatStudentPage(const QJsonObject &meta, const QStringList &routines,
                             const StudentGrade &student, const QByteArray &log) {
    QString page = Head(student.name);
    page += QStringLiteral("<p><a href=\"../index.html\">All students</a></p>\n");
    page += QStringLiteral("<h1>%1: %2 points</h1>\n")
                .arg(Html(student.name), Points(TotalPoints(student, routines)));
    page += MetaLine(meta);
    page += QStringLiteral("<p>Submission: %1<br/>Status: %2%3</p>\n")
                .arg(Html(student.submission), Html(student.status),
                     student.statusDetail.isEmpty()
                         ? QString()
                         : QStringLiteral(": ") + Html(student.statusDetail));
    if (student.status == kGraded) {
        page +=
            QStringLiteral("<table>\n<tr><th>routine</th><th>verdict</th><th>scenes that match</th>"
                           "<th>points</th></tr>\n");
        for (const QString &routine : routines) {
            const QJsonObject report = RoutineReport(student, routine);
            const QString verdict = report.value(QStringLiteral("verdict")).toString();
            const QString name =
                HasSection(verdict)
                    ? QStringLiteral("<a href=\"#%1\">%2</a>").arg(Href(routine), Html(routine))
                    : Html(routine);
            // A missing weight counts as 1. With weight 2 and 3 of 4 scenes matching, the rule
            // stated on the class page gives 1.50 of 2.00.
            page +=
                QStringLiteral(
                    "<tr><td>%1</td><td class=\"%2\">%3</td>"
                    "<td class=\"points\">%4 of %5</td><td class=\"points\">%6 of %7</td></tr>\n")
                    .arg(name, VerdictClass(verdict), Html(verdict))
                    .arg(report.value(QStringLiteral("scenesMatched")).toInt())
                    .arg(report.value(QStringLiteral("scenesGraded")).toInt())
                    .arg(Points(RoutinePoints(student, routine)),
                         Points(report.value(QStringLiteral("weight")).toDouble(1)));
        }
        page += QStringLiteral("</table>\n");
    }
    page += RefusedSection(student.check);
    const QString referencePath =
        meta.value(QStringLiteral("reference"))[QStringLiteral("path")].toString();
    const QString modulePath =
        student.check.value(QStringLiteral("module"))[QStringLiteral("path")].toString();
    for (const QString &routine : routines) {
        const QJsonObject report = RoutineReport(student, routine);
        const QString verdict = report.value(QStringLiteral("verdict")).toString();
        // Skips what the class page links to without a fragment; the two conditions have to stay
        // the same.
        if (student.status != kGraded || !HasSection(verdict)) {
            continue;
        }
        const bool pictured = student.pictures.contains(routine);
        // The id is the plain name, while links to it carry it percent-encoded; browsers decode a
        // fragment when they look for its target.
        page += QStringLiteral("<h2 id=\"%1\">%2: %3</h2>\n")
                    .arg(Html(routine), Html(routine), Html(verdict));
        page += Advice(student.check, report, pictured);
        if (pictured) {
            page +=
                QStringLiteral("<figure><img src=\"%1.png\" alt=\"%2: the reference's drawing and "
                               "yours\"/><figcaption class=\"key\"><span style=\"color:#2f6fd6\">"
                               "blue: the reference</span> <span style=\"color:#e04a1f\">orange: "
                               "yours</span> <span style=\"color:#404040\">grey: both</span> "
                               "<span style=\"color:#c000c0\">ring: the largest distance</span> "
                               "circles: the control points</figcaption></figure>\n")
                    .arg(Href(routine), Html(routine));
            // Quoted for the shell first and escaped for HTML only when put into the page, since
            // the reader copies the decoded text. The scene is named without a folder, hence the
            // words about running it from this folder.
            const QString command = QStringLiteral("crv415 --sandbox --reference %1 --module %2 %3")
                                        .arg(ShellWord(referencePath), ShellWord(modulePath),
                                             ShellWord(routine + QStringLiteral(".crv415")));
            page += QStringLiteral("<p>The scene: <a href=\"%1.crv415\">%2.crv415</a>. Open it in "
                                   "the window, from this folder, with</p>\n<pre>%3</pre>\n")
                        .arg(Href(routine), Html(routine), Html(command));
        }
    }
    page += QStringLiteral("<h2 id=\"log\">What the module printed</h2>\n");
    if (log.isEmpty()) {
        page += QStringLiteral("<p>Nothing.</p>\n");
    } else {
        // The limit counts bytes and is applied before decoding, so a long log is never decoded
        // whole. A log of exactly that size is shown in full, without the note.
        page += QStringLiteral("<pre>%1%2</pre>\n<p><a href=\"log.txt\">log.txt</a></p>\n")
                    .arg(Html(QString::fromUtf8(log.left(kLogShown))),
                         log.size() > kLogShown ? QStringLiteral("\n[... the rest is in log.txt]")
                                                : QString());
    }
    page += QStringLiteral("<h2 id=\"report\">The report</h2>\n");
    if (student.check.isEmpty()) {
        page += QStringLiteral("<p>There is none.</p>\n");
    } else {
        page += QStringLiteral("<p><a href=\"report.json\">report.json</a></p>\n<details><summary>"
                               "Show it</summary><pre>%1</pre></details>\n")
                    .arg(Html(QString::fromUtf8(
                        QJsonDocument(student.check).toJson(QJsonDocument::Indented))));
    }
    page += QStringLiteral("</body>\n</html>\n");
    return page.toUtf8();
}

} // namespace crv415
