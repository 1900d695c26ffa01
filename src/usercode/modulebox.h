#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace crv415 {

// The box of one module's process in the window, when the window was asked for one
// (--sandbox): the same box as check's worker (modulesandbox.h), seeing the program's files
// and the module's folder read-only and writing only a scratch folder of its own, which goes
// with this object. Without the box the process starts as it is.
class ModuleBox {
public:
    // Boxes every module's process started from now on, or none; empty when a box can be
    // made here, otherwise why not, and none is.
    static QString Use(bool on);
    static bool On();

    ModuleBox() = default;
    ~ModuleBox();
    ModuleBox(const ModuleBox &) = delete;
    ModuleBox &operator=(const ModuleBox &) = delete;

    // Starts program with arguments in process, in a box that holds modulePath's folder when
    // boxes are on; the variables the process's environment sets beyond this process's own
    // are set inside. False, with the reason, when the box's scratch folder cannot be made.
    bool Start(QProcess &process, const QString &program, const QStringList &arguments,
               const QString &modulePath, QString *reason);
    // How the process ended: the signal that ended it (0 when it exited) and its exit code;
    // in the box, a process ended by a signal shows as an exit code.
    void HowEnded(const QProcess &process, int &signal, int &code) const;

private:
    QString scratch_;
};

} // namespace crv415
