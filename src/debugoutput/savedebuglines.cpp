/*
 * Joins all lines in memory, each ended by a line feed, then writes them in one call and passes
 * its result on.
 */
#include "debugoutput/savedebuglines.h"

#include "debugoutput/debuglinestore.h"
#include "session/checkedfilewriter.h"

namespace crv415 {

QString SaveDebugLines(const QString &fileName, const DebugLineStore &lines) {
    QByteArray bytes;
    lines.ForEachOldestFirst([&bytes](const QString &line) {
        bytes.append(line.toLocal8Bit());
        bytes.append('\n');
    });
    return WriteFileChecked(fileName, bytes);
}

} // namespace crv415
