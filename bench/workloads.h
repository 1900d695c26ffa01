#pragma once

#include "benchmarks.h"
#include "directreads.h"

#include <crv415/usercode.h>

#include <QPoint>

namespace crv415::bench {

class Scene;

// The middle point of the scene, grabbed for as long as the object lives; each step moves it
// back or forth by a few pixels and returns once the repaint is painted. The scene must hold
// kScenePoints points.
class Drag {
public:
    explicit Drag(Scene &scene);
    ~Drag();
    Drag(const Drag &) = delete;
    Drag &operator=(const Drag &) = delete;

    void Step();

private:
    Scene &scene_;
    QPoint from_;
    QPoint to_;
    bool there_ = false;
};

// The repaint a drag step asks for, alone: posted, then painted.
void PostedRepaint(Scene &scene);

// The service table as a module holds it: a pointer the compiler cannot see through, so that
// every call goes through the table.
const HostServiceTable *HandedTable();

// Calls visit(side, service, call) for each of the measured service reads, through the table
// as a module makes them and directly, with call a callable taking the table.
template <class Visit>
void ForEachServiceCall(Visit &&visit) {
    visit(Side::Host, Service::GetPointCount,
          [](const HostServiceTable *table) { return table->GetPointCount(); });
    visit(Side::Direct, Service::GetPointCount,
          [](const HostServiceTable *) { return DirectPointCount(); });
    visit(Side::Host, Service::GetTCount,
          [](const HostServiceTable *table) { return table->GetTCount(); });
    visit(Side::Direct, Service::GetTCount,
          [](const HostServiceTable *) { return DirectTCount(); });
    visit(Side::Host, Service::GetKnots,
          [](const HostServiceTable *table) { return table->GetKnots(); });
    visit(Side::Direct, Service::GetKnots, [](const HostServiceTable *) { return DirectKnots(); });
}

} // namespace crv415::bench
