#!/usr/bin/env python3
"""Runs a Zig link while holding a lock on Zig's global cache:

    zig_cache_lock.py COMMAND [ARGUMENTS...]

Zig builds its C++ runtime for a target into the cache of the user (shared by
every checkout and build folder) on the first link that needs it. Two links
of different checkouts that both found it missing were seen to wait for each
other for good (ziglang 0.17.1, two macOS builds side by side). Links that
hold this lock, one at a time, cannot; the first builds the runtime, the
next finds it built. Compiling needs no runtime and takes no lock.
"""
import fcntl
import os
import subprocess
import sys
from contextlib import contextmanager
from pathlib import Path

LOCK_NAME = "redivu-link.lock"


def zig_cache_folder():
    """Zig's global cache, where Zig itself puts it."""
    if os.environ.get("ZIG_GLOBAL_CACHE_DIR"):
        return Path(os.environ["ZIG_GLOBAL_CACHE_DIR"])
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return Path(base) / "zig"


@contextmanager
def zig_cache_locked():
    folder = zig_cache_folder()
    folder.mkdir(parents=True, exist_ok=True)
    with open(folder / LOCK_NAME, "a", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            yield
        finally:
            fcntl.flock(lock, fcntl.LOCK_UN)


def main(argv):
    if len(argv) < 2:
        sys.exit("usage: zig_cache_lock.py COMMAND [ARGUMENTS...]")
    with zig_cache_locked():
        return subprocess.run(argv[1:], check=False).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv))
