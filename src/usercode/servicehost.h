#pragma once

#include <crv415/usercode.h>

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace crv415 {

// What the host services act on: the points, the parameters, the knots, the
// palette and the picture of one window. The services are free C functions
// without a context argument, so they act on the one host set with
// SetServiceHost; the window sets itself as it is made. Arguments arrive as the
// module passed them, range checks included: each implementation decides what
// an out-of-range value does, as the contract header documents.
class ServiceHost {
public:
    virtual ~ServiceHost() = default;

    // Control points: null when there are none.
    virtual const TPoint *GetPoints() const = 0;
    virtual int32_t GetPointCount() const = 0;
    virtual bool IsDragging() const = 0;
    virtual int32_t GetDraggedIndex() const = 0;
    virtual void SetPointRadius(int32_t radius) = 0;
    virtual void SetHitRadius(int32_t radius) = 0;

    // The parameter controls, read at the moment of the call.
    virtual int32_t GetTCount() const = 0;
    virtual int32_t GetKCount() const = 0;
    virtual int32_t GetDegree() const = 0;
    virtual int32_t GetTShell() const = 0;
    virtual bool GetDisplayShells() const = 0;
    virtual bool GetEPContinuity() const = 0;
    virtual bool GetDisplayPolyline() const = 0;
    virtual void SetDisplayPolyline(bool state) = 0;
    virtual void SetShellRange(int32_t low, int32_t high) = 0;

    // The knot sequence, lengthened to fit the points and degree first.
    virtual const int32_t *GetKnots() = 0;
    virtual int32_t GetKnotCount() = 0;
    // The knot sequence as it is, not lengthened: what a module's process starts a call with.
    virtual std::vector<int32_t> KnotsAsTheyAre() const = 0;

    // Drawing, only while a repaint is in progress; otherwise nothing is drawn.
    virtual void DrawPolyline(const TPoint *points, int32_t count, int8_t index) = 0;
    virtual void DrawDot(int32_t x, int32_t y, int8_t index) = 0;
    // The drawing area's size, for telling what lies outside it.
    virtual QSize DrawingArea() const = 0;

    virtual void SetPaletteColor(uint8_t red, uint8_t green, uint8_t blue, int8_t index) = 0;
    virtual void GetPaletteColor(uint8_t &red, uint8_t &green, uint8_t &blue,
                                 int8_t index) const = 0;
    virtual void SetCaption(const QString &text) = 0;
    virtual void DebugPrint(const QString &text) = 0;
};

// The host the services act on from now on; null makes readers return zero and
// writers do nothing.
void SetServiceHost(ServiceHost *host);
ServiceHost *CurrentServiceHost();

// Makes host the current one for as long as it lives, then the one before again: a second
// module (the reference the window compares with) runs with services of its own.
class ScopedServiceHost {
public:
    explicit ScopedServiceHost(ServiceHost *host) : before_(CurrentServiceHost()) {
        SetServiceHost(host);
    }
    ~ScopedServiceHost() { SetServiceHost(before_); }
    ScopedServiceHost(const ScopedServiceHost &) = delete;
    ScopedServiceHost &operator=(const ScopedServiceHost &) = delete;

private:
    ServiceHost *before_;
};

} // namespace crv415
