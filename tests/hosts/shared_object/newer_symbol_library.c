/* A shared object that takes getdents64, versioned GLIBC_2.30 on every
   processor: the glibc version check must reject it and name the symbol. */
#define _GNU_SOURCE
#include <dirent.h>
#include <sys/types.h>

ssize_t redivu_list_directory(int directory, void *entries, size_t size) {
    return getdents64(directory, entries, size);
}
