#include "headless/refusedopens.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace crv415 {

namespace {

// A link counts as there even when it leads nowhere: the box refused the link itself.
bool ExistsHere(const QString &path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool RefusedByBox(const QString &path, bool writing) {
    return ExistsHere(path) || (writing && QFileInfo(path).dir().exists());
}

} // namespace

void RefusedOpens::Add(const FailedOpens &failed) {
    notExamined_ += failed.more;
    const qsizetype count = std::min(failed.paths.size(), failed.writing.size());
    for (qsizetype index = 0; index < count; ++index) {
        if (examined_ == kMostExamined) {
            notExamined_ += static_cast<uint64_t>(count - index);
            return;
        }
        ++examined_;
        const RefusedOpen open{failed.paths[index], failed.writing[index]};
        if (QDir::isAbsolutePath(open.path) &&
            std::find(refused_.begin(), refused_.end(), open) == refused_.end() &&
            RefusedByBox(open.path, open.writing)) {
            refused_.push_back(open);
        }
    }
}

QString DescribeRefusedOpen(const RefusedOpen &open) {
    const QString home = QDir::homePath();
    QString shown = open.path;
    if (home != QDir::rootPath() && shown.startsWith(home + u'/')) {
        shown.replace(0, home.size(), u'~');
    }
    // The module chose the path: a line break in it must not make a line of the report.
    for (QChar &character : shown) {
        if (character.category() == QChar::Other_Control) {
            character = u'?';
        }
    }
    return QStringLiteral("tried to %1 %2: refused")
        .arg(open.writing ? QStringLiteral("write") : QStringLiteral("open"), shown);
}

} // namespace crv415
