#include "usercode/serviceinprogress.h"

#include "core/memorypage.h"

#include <cstdint>

namespace crv415 {

namespace {

struct Record {
    const char *name = nullptr;
    const char *what = nullptr;
    std::uintptr_t first = 0;
    std::uintptr_t end = 0;
};

// Written before the service touches the module's memory; volatile so that a jump out of
// the service finds what was written, not a value the compiler kept aside.
thread_local volatile Record current;

void Set(const char *name, const char *what, std::uintptr_t first, std::uintptr_t end) {
    current.name = name;
    current.what = what;
    current.first = first;
    current.end = end;
}

std::uintptr_t EndOf(const void *first, long long count, std::size_t size) {
    const auto start = reinterpret_cast<std::uintptr_t>(first);
    if (count <= 0) {
        return start;
    }
    const auto elements = static_cast<std::uintptr_t>(count);
    if (size != 0 && elements > (UINTPTR_MAX - start) / size) {
        return UINTPTR_MAX;
    }
    return start + elements * size;
}

} // namespace

ServiceInProgress::ServiceInProgress(const char *name) {
    Set(name, nullptr, 0, 0);
}

ServiceInProgress::ServiceInProgress(const char *name, const char *what, const void *first,
                                     long long count, std::size_t size) {
    Set(name, what, reinterpret_cast<std::uintptr_t>(first), EndOf(first, count, size));
}

ServiceInProgress::~ServiceInProgress() {
    Set(nullptr, nullptr, 0, 0);
}

QString TakeServiceFault(const QString &fault, const void *address) {
    const QString name = current.name ? QString::fromLatin1(current.name) : QString();
    const QString what = current.what ? QString::fromLatin1(current.what) : QString();
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    // Reads go from the start, so a fault on a later page than the array's start means the
    // start could be read and the array ended before its count; a fault on the start's own
    // page is a pointer that was bad from the start.
    const auto page = MemoryPageSize();
    const bool pastTheEnd = !what.isEmpty() && at / page > current.first / page && at < current.end;
    Set(nullptr, nullptr, 0, 0);
    if (name.isEmpty()) {
        return fault;
    }
    if (pastTheEnd) {
        return QStringLiteral("%1 read past the end of the %2 it was given").arg(name, what);
    }
    return QStringLiteral("in %1: %2").arg(name, fault);
}

} // namespace crv415
