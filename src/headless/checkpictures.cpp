/*
 * Picks the scene that shows why a routine fails and draws it for the student. TellingScene goes
 * by the routine's verdict and falls back on the first scene in which the reference draws.
 * WriteScenePicture paints the reference's pixels, then the module's over them, then the control
 * points and the mark, an order the colours depend on. The picture is saved before the session
 * file, so a failed session can leave a picture behind.
 */
#include "headless/checkpictures.h"

#include "compare/drawingdistance.h"
#include "session/sessionfile.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace crv415 {

namespace {

constexpr int kPointRadius = 4;
constexpr int kRingRadius = 14;

// The first scene of that name wins. A name that no scene has gives nothing, which sends
// TellingScene on to its fallback.
std::optional<size_t> SceneNamed(const CheckReport &report, const QString &name) {
    for (size_t index = 0; index < report.scenes.size(); ++index) {
        if (report.scenes[index].name == name) {
            return index;
        }
    }
    return std::nullopt;
}

// An index counts pixels row by row: in a picture 100 wide, 250 is x 50, y 2. The colour for both
// comes out only when the module is painted after the reference, since the test looks for the
// reference's colour underneath.
void Paint(QImage &picture, const std::vector<uint32_t> &indices, QRgb colour) {
    const auto width = static_cast<uint32_t>(picture.width());
    const auto count = static_cast<uint32_t>(picture.width() * picture.height());
    for (const uint32_t index : indices) {
        // An index beyond the last pixel is passed over, as setPixel needs a position inside the
        // picture.
        if (index >= count) {
            continue;
        }
        const int x = static_cast<int>(index % width);
        const int y = static_cast<int>(index / width);
        const QRgb before = picture.pixel(x, y);
        picture.setPixel(x, y,
                         before == kReferenceColour.rgb() && colour == kModuleColour.rgb()
                             ? kBothColour.rgb()
                             : colour);
    }
}

} // namespace

std::optional<size_t> TellingScene(const RoutineReport &routine, const CheckReport &report,
                                   const std::function<bool(size_t)> &referenceDraws) {
    if (!report.reference || !routine.inReference) {
        return std::nullopt;
    }
    std::optional<size_t> scene;
    switch (routine.Decide(true)) {
    case Verdict::Matches:
        return std::nullopt;
    case Verdict::Differs:
        // The ordinary scene that differs most, since it is the case a student tries; an
        // edge case only when every ordinary scene matches.
        for (const bool ordinary : {true, false}) {
            for (size_t index = 0; index < routine.scenes.size() && index < report.scenes.size();
                 ++index) {
                // The strict comparison keeps the earliest scene among equals: with a tolerance of
                // 1, distances of 2, 5.5 and 5.5 give the second. An infinite distance beats any
                // finite one.
                const SceneOutcome &outcome = routine.scenes[index];
                if (report.scenes[index].ordinary == ordinary &&
                    outcome.kind == SceneOutcome::Kind::Ran &&
                    outcome.distance > routine.tolerance &&
                    (!scene || outcome.distance > routine.scenes[*scene].distance)) {
                    scene = index;
                }
            }
            if (scene) {
                break;
            }
        }
        break;
    case Verdict::Faulted:
        scene = SceneNamed(report, routine.firstFaultScene);
        break;
    case Verdict::Hung:
        scene = SceneNamed(report, routine.firstHangScene);
        break;
    default:
        break;
    }
    // Runs only while no scene is chosen, so referenceDraws is not asked once one is found. A
    // missing routine gets here, as does a fault or hang whose scene name is not in the report.
    for (size_t index = 0; !scene && index < report.scenes.size(); ++index) {
        if (referenceDraws(index)) {
            scene = index;
        }
    }
    return scene;
}

QString WriteScenePicture(const QString &folder, const QString &routine, const CheckScene &scene,
                          QSize size, const std::vector<uint32_t> &reference,
                          const std::vector<uint32_t> &module) {
    QImage picture(size, QImage::Format_RGB32);
    // An empty size, or one too large to allocate, gives a null image.
    if (picture.isNull()) {
        return QStringLiteral("no picture of %1 x %2 pixels").arg(size.width()).arg(size.height());
    }
    // A new QImage holds arbitrary pixels until it is filled.
    picture.fill(Qt::white);
    Paint(picture, reference, kReferenceColour.rgb());
    Paint(picture, module, kModuleColour.rgb());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.5));
    for (const TPoint &point : scene.state.points) {
        if (std::abs(point.X) < 100000 && std::abs(point.Y) < 100000) {
            painter.drawEllipse(QPointF(point.X, point.Y), kPointRadius, kPointRadius);
        }
    }
    const DrawingDistance distance = MeasureDrawingDistance(
        DrawnPixels::FromIndices(size, module), DrawnPixels::FromIndices(size, reference));
    // A negative x means that there is no place to mark.
    if (distance.x >= 0) {
        // The two ticks point at the ring from outside and leave its middle clear: around x 100
        // they run from 72 to 86 and from 114 to 128.
        painter.setPen(QPen(kMarkColour, 3));
        painter.drawEllipse(QPointF(distance.x, distance.y), kRingRadius, kRingRadius);
        painter.drawLine(QPointF(distance.x - 2 * kRingRadius, distance.y),
                         QPointF(distance.x - kRingRadius, distance.y));
        painter.drawLine(QPointF(distance.x + kRingRadius, distance.y),
                         QPointF(distance.x + 2 * kRingRadius, distance.y));
    }
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString picturePath = QDir(folder).filePath(routine + QStringLiteral(".png"));
    if (!picture.save(picturePath, "PNG")) {
        return QStringLiteral("cannot write ") + picturePath;
    }
    // A copy, so that the scene itself keeps its own algorithm and setting.
    SessionState state = scene.state;
    state.algorithm = routine;
    state.compareWithReference = true;
    const QString sessionPath = QDir(folder).filePath(routine + QStringLiteral(".crv415"));
    const QString problem = WriteSessionFile(sessionPath, state);
    return problem.isEmpty() ? QString()
                             : QStringLiteral("cannot write %1: %2").arg(sessionPath, problem);
}

} // namespace crv415
