/* A library that takes what a file for musl must not: statx (a function musl
 * has from 1.2.5, newer than Debian's 1.2.3) and glibc's fortified read
 * __read_chk (Zig links its own __memmove_chk and the other fortified string
 * copies from its compiler runtime into the file that calls them).
 * tests/hosts/shared_object/check_musl_imports.sh must reject it. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stddef.h>
#include <sys/stat.h>

#include <sys/types.h>

ssize_t __read_chk(int descriptor, void *buffer, size_t size, size_t buffer_size);

int newer_musl_status(int directory, const char *path, struct statx *status) {
    return statx(directory, path, 0, STATX_BASIC_STATS, status);
}

ssize_t fortified_read(int descriptor, void *buffer, size_t size, size_t buffer_size) {
    return __read_chk(descriptor, buffer, size, buffer_size);
}
