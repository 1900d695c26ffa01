"""What another user of the machine does to make CRV415 remove files: plants folders in the
temporary folder that look like a CRV415 run folder whose program ended, and keeps swapping
folders in them for links to the victim folder, so that a removal that follows a link reaches it.

    plant.py TMPDIR VICTIM STOPFILE VICTIM_UID

Besides a folder of its own name it plants the folder named for the victim's user id.

Runs until STOPFILE exists (or two minutes have passed).
"""
import ctypes
import os
import socket
import subprocess
import sys
import time

RENAME_EXCHANGE = 2


def dead_pid():
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


def plant(folder, victim, pairs):
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o777)
    # The lock of a program that has ended, in the form the program's lock files take.
    with open(os.path.join(folder, "owner.lock"), "w") as lock:
        lock.write("%d\ncrv415\n%s\n" % (dead_pid(), socket.gethostname()))
    for i in range(pairs):
        inner = os.path.join(folder, "d%02d" % i)
        os.makedirs(inner, exist_ok=True)
        with open(os.path.join(inner, "bait"), "w") as bait:
            bait.write("bait")
        link = os.path.join(folder, "s%02d" % i)
        if not os.path.lexists(link):
            os.symlink(victim, link)


def main():
    tmp, victim, stop, uid = sys.argv[1:5]
    libc = ctypes.CDLL(None, use_errno=True)
    folders = [os.path.join(tmp, "crv415-evil"), os.path.join(tmp, "crv415-" + uid)]
    for folder in folders:
        plant(folder, victim, 100)
    print("planted", flush=True)
    end = time.monotonic() + 120
    while not os.path.exists(stop) and time.monotonic() < end:
        for folder in folders:
            for i in range(100):
                a = os.path.join(folder, "d%02d" % i).encode()
                b = os.path.join(folder, "s%02d" % i).encode()
                libc.renameat2(-100, a, -100, b, RENAME_EXCHANGE)


if __name__ == "__main__":
    main()
