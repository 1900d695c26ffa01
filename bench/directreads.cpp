#include "directreads.h"

#include "editor/framework.h"
#include "editor/knotsequence.h"

#include <QSlider>

extern "C" {

int32_t DirectPointCount(void) {
    return static_cast<int32_t>(frmCRV415->points.size());
}

int32_t DirectTCount(void) {
    return frmCRV415->sliderTCount->value();
}

const int32_t *DirectKnots(void) {
    TfrmCRV415 &window = *frmCRV415;
    crv415::EnsureKnots(window.knots, static_cast<int32_t>(window.points.size()),
                        window.sliderDegree->value());
    return window.knots.data();
}

} // extern "C"
