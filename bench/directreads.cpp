/*
 * Plain C-linkage reads of the live main window through the global frmCRV415, which must already
 * point to a window when one of them is called.
 */
#include "directreads.h"

#include "core/knotsequence.h"
#include "editor/framework.h"
#include "editor/knotbar.h"
#include "editor/parameterpanel.h"

#include <QSlider>

extern "C" {

int32_t DirectPointCount(void) {
    return static_cast<int32_t>(frmCRV415->Points().points.size());
}

int32_t DirectTCount(void) {
    return frmCRV415->Parameters().GetTCount();
}

const int32_t *DirectKnots(void) {
    TfrmCRV415 &window = *frmCRV415;
    crv415::EnsureKnots(window.Knots().knots, static_cast<int32_t>(window.Points().points.size()),
                        window.Parameters().GetDegree());
    // Borrowed from the window's knot storage; the caller must not free it.
    return window.Knots().knots.data();
}

} // extern "C"
