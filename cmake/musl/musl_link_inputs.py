#!/usr/bin/env python3
"""Makes the two files every musl link of the project takes before Zig's own:

    musl_link_inputs.py OUTPUT_FOLDER LIBC_NAME -- ZIG cc -target ... [FLAGS...]

- LIBC_NAME (libc.musl-<processor>.so.1, the name Alpine's musl carries):
  Zig's stub of musl's libc.so with that SONAME, so that a file names musl's
  C library as Alpine's own programs do. musl's loader takes every name
  beginning with "libc." for itself, on any distribution.
- libcompiler_rt_musl.a: Zig's compiler runtime for the same target, with
  its weak copies of what musl's C library has made local: among them
  __stack_chk_guard (a fixed value) and __stack_chk_fail, and memcpy, memset,
  strlen. The runtime is one object: a file that needs any of its helpers
  (the ARM division helpers, the 128-bit floating point of aarch64) would
  otherwise take Zig's guard and failure routine with them instead of musl's,
  whose guard is random (from the kernel's AT_RANDOM) and whose failure
  aborts; and Zig hands archives to its linker before shared libraries, so a
  call of memcpy would pull the whole runtime in, and with it objects that
  carry no control-flow marks.

Both are found where Zig's own link of an empty library names them
(ZIG_VERBOSE_LINK), made with the same target and flags as the project's links.
"""
import os
import shutil
import subprocess
import sys
import tempfile

NM = "llvm-nm-14"
RUNTIME_NAME = "libcompiler_rt_musl.a"


def zig_link_inputs(zig_command, work):
    """The libc.so and libcompiler_rt.a Zig's linker is given for this target."""
    source = os.path.join(work, "empty.c")
    with open(source, "w", encoding="ascii") as empty:
        empty.write("void redivu_empty(void) {}\n")
    environment = dict(os.environ, ZIG_VERBOSE_LINK="1")
    link = subprocess.run([*zig_command, "-shared", "-fPIC", "-o", os.path.join(work, "empty.so"), source],
                          env=environment, capture_output=True, text=True, check=False)
    if link.returncode != 0:
        raise SystemExit(f"musl_link_inputs: Zig's link failed:\n{link.stderr}")
    words = link.stderr.split()
    found = {}
    for name in ("libc.so", "libcompiler_rt.a"):
        paths = [word for word in words if os.path.basename(word) == name and os.path.isabs(word)]
        if not paths:
            raise SystemExit(f"musl_link_inputs: Zig's link names no {name}:\n{link.stderr}")
        found[name] = paths[-1]
    return found["libc.so"], found["libcompiler_rt.a"]


def defined_names(command):
    listing = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    return {line.split()[-1] for line in listing.splitlines() if len(line.split()) >= 3}


def main(argv):
    if len(argv) < 5 or argv[3] != "--":
        raise SystemExit(__doc__)
    output, libc_name, zig_command = argv[1], argv[2], argv[4:]
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        libc, runtime = zig_link_inputs(zig_command, work)
        stub = os.path.join(work, libc_name)
        shutil.copyfile(libc, stub)
        subprocess.run(["patchelf", "--set-soname", libc_name, stub], check=True)
        shutil.copyfile(stub, os.path.join(output, libc_name))
        in_libc = defined_names([NM, "-D", "--defined-only", stub])
        in_runtime = defined_names([NM, "-g", "--defined-only", runtime])
        listing = os.path.join(work, "localized.txt")
        with open(listing, "w", encoding="ascii") as names:
            names.write("".join(f"{name}\n" for name in sorted(in_libc & in_runtime)))
        subprocess.run(["llvm-objcopy-14", f"--localize-symbols={listing}", runtime,
                        os.path.join(output, RUNTIME_NAME)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
