#pragma once

#include "usercode/failedopens.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace crv415 {

// A file a module in the sandbox tried to open and was refused by the box.
struct RefusedOpen {
    QString path;
    bool writing = false;

    bool operator==(const RefusedOpen &) const = default;
};

// What a boxed module's process failed to open, judged from outside the box: the box refused
// a read of a path that exists here, and a write of one whose folder exists here. A file that
// is missing inside the box as outside it (a missing file in the module's own folder) was not
// refused. Each (path, writing) pair is kept once.
class RefusedOpens {
public:
    // Takes in what one record of a worker held.
    void Add(const FailedOpens &failed);

    const std::vector<RefusedOpen> &Refused() const { return refused_; }
    // Failed opens the worker counted without keeping their paths, and those beyond
    // kMostExamined, so not judged.
    uint64_t NotExamined() const { return notExamined_; }

    // The worker's file is written in the module's process, so the module could put any
    // number of paths into it; each costs a look at the file system here. A worker keeps 32,
    // and a module's check takes a few workers at most.
    static constexpr int kMostExamined = 8 * FailedOpens::kKept;

private:
    std::vector<RefusedOpen> refused_;
    int examined_ = 0;
    uint64_t notExamined_ = 0;
};

// "tried to open ~/.ssh/id_ed25519: refused", "tried to write ~/PWNED.txt: refused": the
// user's home folder shown as ~, a control character as ?.
QString DescribeRefusedOpen(const RefusedOpen &open);

} // namespace crv415
