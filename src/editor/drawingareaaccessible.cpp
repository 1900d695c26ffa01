/*
 * Lets assistive technology read the drawing surface: the toolkit asks the installed factory for
 * an interface, and the description is fetched from the surface at each query, so it follows the
 * points.
 */
#include "editor/drawingareaaccessible.h"

#include "editor/drawingsurface.h"

namespace crv415 {

namespace {

QAccessibleInterface *Factory(const QString &className, QObject *object) {
    // The class name comes from the meta-object, hence the namespace in it; the static_cast below
    // rests on this match.
    if (className == QLatin1String("crv415::DrawingSurface") && object && object->isWidgetType()) {
        return new DrawingAreaAccessible(static_cast<DrawingSurface *>(object));
    }
    return nullptr;
}

} // namespace

DrawingAreaAccessible::DrawingAreaAccessible(DrawingSurface *surface)
    : QAccessibleWidget(surface, QAccessible::Graphic) {}

QString DrawingAreaAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        return QStringLiteral("Drawing area");
    case QAccessible::Description:
        return static_cast<const DrawingSurface *>(widget())->Description();
    default:
        return QAccessibleWidget::text(kind);
    }
}

void DrawingAreaAccessible::InstallFactory() {
    // The static makes later surfaces skip the installation.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace crv415
