/*
 * Replaces the running program with a fresh start of itself through execve, handing over its
 * arguments and the given environment as null-terminated arrays of C strings.
 */
#include "usercode/sanitizerruntime.h"

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include <vector>

namespace crv415 {

void ExecuteAgain(const QProcessEnvironment &environment) {
    std::vector<QByteArray> arguments;
    for (const QString &argument : QCoreApplication::arguments()) {
        arguments.push_back(argument.toLocal8Bit());
    }
    std::vector<QByteArray> variables;
    for (const QString &variable : environment.toStringList()) {
        variables.push_back(variable.toLocal8Bit());
    }
    // These pointers lead into the byte arrays above, which must stay alive and unchanged until
    // execve.
    std::vector<char *> argv;
    for (QByteArray &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    // On success execve does not return; on failure the function simply ends and the process
    // carries on.
    execve(program.constData(), argv.data(), envp.data());
}

} // namespace crv415
