#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace crv415 {

// What `crv415 grade` writes from the checks' reports: the gradebook file, the class's page
// and each student's page. Plain text out of the reports, so that a merge of grade folders
// writes them again from the folders' report.json alone.

struct StudentGrade {
    // The folder's or the module file's name; also the name of the student's folder in OUT.
    QString name;
    // As given on the command line.
    QString submission;
    // "graded", "not loaded", "no module" or "no report".
    QString status;
    // Why, for all but "graded".
    QString statusDetail;
    // The check's report (check-format.md); empty when there is none.
    QJsonObject check;
    // Routines for which the student's folder holds ROUTINE.png and ROUTINE.crv415.
    QSet<QString> pictures;
};

// The routines' points, 0 where there are none (the module was not loaded), and their sum.
double RoutinePoints(const StudentGrade &student, const QString &routine);
double TotalPoints(const StudentGrade &student, const QStringList &routines);
// The verdict of the routine ("matches", ...), or the status when the student was not graded.
QString RoutineVerdict(const StudentGrade &student, const QString &routine);

// A name safe as one folder's name in OUT and in a link: no separator, not hidden, not empty.
QString StudentFolderName(const QString &name);

// grades.csv: a header row "student,ROUTINE...,total,status", then one row per student;
// comma-separated, UTF-8, fields quoted where they must be, points with two decimals.
QByteArray FormatGradesCsv(const QStringList &routines, const std::vector<StudentGrade> &students);

// index.html: one row per student, one coloured cell per routine linking to the student's
// page, and the counts per verdict. Static, well-formed (it reads as XML), no scripts.
QByteArray FormatClassPage(const QJsonObject &meta, const QStringList &routines,
                           const std::vector<StudentGrade> &students);

// NAME/index.html: what the sandbox refused the module; for each routine that does not match,
// its picture, the distance in words, what to do next and the command that opens the scene;
// the log and the report.
QByteArray FormatStudentPage(const QJsonObject &meta, const QStringList &routines,
                             const StudentGrade &student, const QByteArray &log);

} // namespace crv415
