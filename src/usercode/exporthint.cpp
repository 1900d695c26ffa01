/*
 * Looks for exports that nearly match a routine the module lacks and words a question for each.
 * The initialiser's name and those of the built-in algorithms are the routines expected. One that
 * is not exported exactly is compared with the exports through IsSlipOf, which picks its test by
 * the difference in length.
 */
#include "usercode/exporthint.h"

#include "core/algorithms.h"

#include <crv415/usercode.h>

#include <QLatin1String>

namespace crv415 {

namespace {

// The longer of two names that differ in length by one is the shorter with one character
// inserted.
bool OneInserted(QStringView longer, QStringView shorter) {
    qsizetype i = 0;
    while (i < shorter.size() && longer[i] == shorter[i]) {
        ++i;
    }
    // For DrawxBB against DrawBB, i stops at 4 and BB is left on both sides.
    return longer.sliced(i + 1) == shorter.sliced(i);
}

bool OneSubstituted(QStringView a, QStringView b) {
    qsizetype differences = 0;
    // Needs names of equal length, and stops at the second difference.
    for (qsizetype i = 0; i < a.size() && differences <= 1; ++i) {
        differences += a[i] != b[i] ? 1 : 0;
    }
    return differences == 1;
}

} // namespace

bool IsSlipOf(QStringView name, QStringView intended) {
    if (name == intended) {
        return false;
    }
    if (name.compare(intended, Qt::CaseInsensitive) == 0) {
        return true;
    }
    switch (name.size() - intended.size()) {
    case 0:
        return OneSubstituted(name, intended);
    case 1:
        return OneInserted(name, intended);
    case -1:
        return OneInserted(intended, name);
    default:
        return false;
    }
}

QStringList MisspeltExportHints(const QStringList &exported, const QString &moduleName) {
    QStringList routines{QLatin1String(CRV415_EXPORT_USER_INIT)};
    for (const AlgorithmInfo &algorithm : kBuiltInAlgorithms) {
        routines.append(QLatin1String(algorithm.name));
    }
    QStringList hints;
    for (const QString &routine : routines) {
        if (exported.contains(routine)) {
            continue;
        }
        for (const QString &name : exported) {
            // An export that is itself a routine's name is no slip, even when one letter away from
            // a missing routine.
            if (IsSlipOf(name, routine) && !routines.contains(name)) {
                hints.append(QStringLiteral("%1 exports %2: did you mean %3?")
                                 .arg(moduleName, name, routine));
            }
        }
    }
    return hints;
}

} // namespace crv415
