#pragma once

#include <QString>

#include <cstddef>

namespace crv415 {

// Names the host service the guarded thread is in, for the guard's message when a fault
// abandons a call there. The record is the thread's own and is read on that thread after the
// guard has jumped back, so no other thread or signal handler ever sees it half written.
//
// Held by each service that reads or writes the module's memory, declared after its
// ServiceScope: it is gone before a pending timeout abandons the call at the end of the
// service, and a fault, which skips its destructor, leaves it for TakeServiceFault.
class ServiceInProgress {
public:
    explicit ServiceInProgress(const char *name);
    // The service reads the array of count elements of size bytes at first, element by
    // element from the start; what names them in a message ("points").
    ServiceInProgress(const char *name, const char *what, const void *first, long long count,
                      std::size_t size);
    ~ServiceInProgress();
    ServiceInProgress(const ServiceInProgress &) = delete;
    ServiceInProgress &operator=(const ServiceInProgress &) = delete;
};

// The fault as the guard reports it, given what it says of the signal and the address it
// names: "DrawPolyline read past the end of the points it was given" for a fault inside the
// array it reads, on a later page than the array's start; "in DebugPrint: segmentation fault
// at address 0x10" for another fault in a service; the text as given outside any service.
// Forgets the service, so the next fault starts clean; the guard calls it for every fault.
QString TakeServiceFault(const QString &fault, const void *address);

} // namespace crv415
