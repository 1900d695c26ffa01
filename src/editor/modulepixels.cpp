#include "editor/modulepixels.h"

#include "editor/drawingsurface.h"
#include "editor/framework.h"

namespace crv415 {

void KeepModulePixels(const TfrmCRV415 &window, DrawnPixels &drawn) {
    const int r = window.Points().pointRadius;
    for (const TPoint &point : window.Points().points) {
        drawn.Clear(QRect(point.X - r, point.Y - r, 2 * r, 2 * r));
    }
    for (const QWidget *control :
         window.Surface()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            drawn.Clear(control->geometry());
        }
    }
}

} // namespace crv415
