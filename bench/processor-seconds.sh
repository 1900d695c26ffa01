#!/bin/sh
# Usage: bench/processor-seconds.sh COMMAND [ARGUMENTS...]
# Prints the processor seconds COMMAND and every process it starts used, those in a sandbox's
# PID namespace included (which the rusage of /usr/bin/time does not reach): a cpuacct control
# group of its own (cgroup v1, as root), removed afterwards.
set -eu
group=/sys/fs/cgroup/cpuacct/crv415-measure-$$
mkdir "$group"
sh -c 'echo $$ > "$1/tasks"; shift; exec "$@"' sh "$group" "$@" >/dev/null 2>&1 || true
awk '{ printf "%.3f\n", $1 / 1e9 }' "$group/cpuacct.usage"
rmdir "$group"
