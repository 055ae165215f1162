/* The Linux probe runs with every C library the library beside it runs with,
 * glibc 2.17 and later, although it is built against a newer one.
 *
 * The probe links the C++ runtime and the unwinder in (-static-libstdc++
 * -static-libgcc), and those archives, like the start-up file, take a few
 * functions under the version the build's glibc gives them by default: newer
 * than 2.17. The link redirects each of them (-Wl,--wrap=NAME, one for every
 * __wrap_NAME below; tools/probe/CMakeLists.txt reads them from this file) to
 * a function here that reaches the same service under the version it has
 * carried since the first glibc of the processor, or that provides it where
 * old glibc has none. tests/hosts/shared_object/check_glibc_versions.sh checks the
 * linked probe has no newer reference left. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <link.h>
#include <pthread.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The first version of the C library on each processor, and the version
 * number the stat family took before glibc 2.33 made stat a plain function. */
#if defined(__x86_64__)
#define FIRST_GLIBC "GLIBC_2.2.5"
#define STAT_VERSION 1
#elif defined(__aarch64__)
#define FIRST_GLIBC "GLIBC_2.17"
#define STAT_VERSION 0
#elif defined(__arm__)
#define FIRST_GLIBC "GLIBC_2.4"
#define STAT_VERSION 3
#else
#error "no first glibc version known for this processor"
#endif

/* OLD(name) is the C library's `name` at its first version. */
#define OLD(name) old_##name
#define BIND_OLD(name) \
    __asm__(           \
        ".symver "     \
        "old_" #name ", " #name "@" FIRST_GLIBC)

/* Start-up. Since glibc 2.34 the start-up file leaves running the program's
 * constructors to __libc_start_main and passes no function for it; the
 * earlier __libc_start_main runs only the function it is given, so the
 * probe gives it one that runs them as the older start-up files did. */
typedef int main_function(int, char **, char **);
typedef void constructor(int, char **, char **);
extern constructor *__init_array_start[] __attribute__((visibility("hidden")));
extern constructor *__init_array_end[] __attribute__((visibility("hidden")));
extern void _init(void);
int OLD(__libc_start_main)(main_function *, int, char **, constructor *, void (*)(void), void (*)(void), void *);
BIND_OLD(__libc_start_main);

static void run_constructors(int argc, char **argv, char **environment) {
    _init();
    const size_t count = (size_t)(__init_array_end - __init_array_start);
    for (size_t i = 0; i < count; ++i) __init_array_start[i](argc, argv, environment);
}

int __wrap___libc_start_main(main_function *main, int argc, char **argv, constructor *init, void (*fini)(void),
                             void (*loader_fini)(void), void *stack_end) {
    (void)init; /* no function from a start-up file of glibc 2.34 or later */
    return OLD(__libc_start_main)(main, argc, argv, run_constructors, fini, loader_fini, stack_end);
}

/* Loading libraries: before glibc 2.34 these live in libdl.so.2, which the
 * probe names as needed (CMakeLists.txt). */
void *OLD(dlopen)(const char *, int);
void *OLD(dlsym)(void *, const char *);
int OLD(dlclose)(void *);
char *OLD(dlerror)(void);
BIND_OLD(dlopen);
BIND_OLD(dlsym);
BIND_OLD(dlclose);
BIND_OLD(dlerror);
void *__wrap_dlopen(const char *file, int mode) { return OLD(dlopen)(file, mode); }
void *__wrap_dlsym(void *handle, const char *name) { return OLD(dlsym)(handle, name); }
int __wrap_dlclose(void *handle) { return OLD(dlclose)(handle); }
char *__wrap_dlerror(void) { return OLD(dlerror)(); }

/* Thread services the C++ runtime uses: before 2.34 in libpthread.so.0. */
int OLD(pthread_once)(pthread_once_t *, void (*)(void));
int OLD(pthread_key_create)(pthread_key_t *, void (*)(void *));
int OLD(__pthread_key_create)(pthread_key_t *, void (*)(void *));
int OLD(pthread_key_delete)(pthread_key_t);
void *OLD(pthread_getspecific)(pthread_key_t);
int OLD(pthread_setspecific)(pthread_key_t, const void *);
int OLD(pthread_rwlock_rdlock)(pthread_rwlock_t *);
int OLD(pthread_rwlock_wrlock)(pthread_rwlock_t *);
int OLD(pthread_rwlock_unlock)(pthread_rwlock_t *);
BIND_OLD(pthread_once);
BIND_OLD(pthread_key_create);
BIND_OLD(__pthread_key_create);
BIND_OLD(pthread_key_delete);
BIND_OLD(pthread_getspecific);
BIND_OLD(pthread_setspecific);
BIND_OLD(pthread_rwlock_rdlock);
BIND_OLD(pthread_rwlock_wrlock);
BIND_OLD(pthread_rwlock_unlock);
int __wrap_pthread_once(pthread_once_t *once, void (*run)(void)) { return OLD(pthread_once)(once, run); }
int __wrap_pthread_key_create(pthread_key_t *key, void (*destroy)(void *)) {
    return OLD(pthread_key_create)(key, destroy);
}
int __wrap___pthread_key_create(pthread_key_t *key, void (*destroy)(void *)) {
    return OLD(__pthread_key_create)(key, destroy);
}
int __wrap_pthread_key_delete(pthread_key_t key) { return OLD(pthread_key_delete)(key); }
void *__wrap_pthread_getspecific(pthread_key_t key) { return OLD(pthread_getspecific)(key); }
int __wrap_pthread_setspecific(pthread_key_t key, const void *value) { return OLD(pthread_setspecific)(key, value); }
int __wrap_pthread_rwlock_rdlock(pthread_rwlock_t *lock) { return OLD(pthread_rwlock_rdlock)(lock); }
int __wrap_pthread_rwlock_wrlock(pthread_rwlock_t *lock) { return OLD(pthread_rwlock_wrlock)(lock); }
int __wrap_pthread_rwlock_unlock(pthread_rwlock_t *lock) { return OLD(pthread_rwlock_unlock)(lock); }

/* File status, for std::filesystem and file streams: before 2.33 through
 * __xstat and its siblings, which take the layout version as first argument
 * (stat64 and the like on 32-bit ARM, where files are read with 64-bit sizes). */
int OLD(__xstat)(int, const char *, struct stat *);
int OLD(__lxstat)(int, const char *, struct stat *);
int OLD(__xstat64)(int, const char *, struct stat64 *);
int OLD(__lxstat64)(int, const char *, struct stat64 *);
int OLD(__fxstat64)(int, int, struct stat64 *);
BIND_OLD(__xstat);
BIND_OLD(__lxstat);
BIND_OLD(__xstat64);
BIND_OLD(__lxstat64);
BIND_OLD(__fxstat64);
int __wrap_stat(const char *path, struct stat *status) { return OLD(__xstat)(STAT_VERSION, path, status); }
int __wrap_lstat(const char *path, struct stat *status) { return OLD(__lxstat)(STAT_VERSION, path, status); }
int __wrap_stat64(const char *path, struct stat64 *status) { return OLD(__xstat64)(STAT_VERSION, path, status); }
int __wrap_lstat64(const char *path, struct stat64 *status) { return OLD(__lxstat64)(STAT_VERSION, path, status); }
int __wrap_fstat64(int file, struct stat64 *status) { return OLD(__fxstat64)(STAT_VERSION, file, status); }

/* File descriptor flags, for the panel's sockets (Asio's non-blocking and
 * close-on-exec flags): 32-bit ARM's glibc 2.28 gave fcntl a new version. Its
 * third argument is an int or a pointer, passed on as the C library reads it. */
int OLD(fcntl)(int, int, ...);
BIND_OLD(fcntl);
int __wrap_fcntl(int file, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void *argument = va_arg(arguments, void *);
    va_end(arguments);
    return OLD(fcntl)(file, command, argument);
}

/* Random bytes, for std::random_device (which the probe does not use, but
 * the C++ runtime links in): the kernel's getrandom, as glibc 2.25 and later
 * do; arc4random, like glibc's, ends the program when no bytes can be had. */
int __wrap_getentropy(void *buffer, size_t length) {
    if (length > 256) {
        errno = EIO;
        return -1;
    }
    unsigned char *next = buffer;
    while (length > 0) {
        const long got = syscall(SYS_getrandom, next, length, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        next += got;
        length -= (size_t)got;
    }
    return 0;
}

uint32_t __wrap_arc4random(void) {
    uint32_t value;
    if (__wrap_getentropy(&value, sizeof value) != 0) abort();
    return value;
}

/* The unwinder asks glibc 2.35 and later which loaded object holds a code
 * address and where its unwind table is; the same from the program headers
 * of every loaded object, as unwinders did before. */
struct object_search {
    uintptr_t address;
    struct dl_find_object *result;
    int found;
};

static int search_object(struct dl_phdr_info *object, size_t size, void *data) {
    (void)size;
    struct object_search *search = data;
    uintptr_t start = UINTPTR_MAX, end = 0;
    int holds = 0;
    void *unwind_table = NULL;
    for (size_t i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr) *header = &object->dlpi_phdr[i];
        const uintptr_t segment = object->dlpi_addr + header->p_vaddr;
        if (header->p_type == PT_LOAD) {
            if (segment < start) start = segment;
            if (segment + header->p_memsz > end) end = segment + header->p_memsz;
            if (search->address >= segment && search->address - segment < header->p_memsz) holds = 1;
        } else if (header->p_type == PT_GNU_EH_FRAME) {
            unwind_table = (void *)segment;
        }
    }
    if (!holds) return 0;
    *search->result = (struct dl_find_object){0};
    search->result->dlfo_map_start = (void *)start;
    search->result->dlfo_map_end = (void *)end;
    search->result->dlfo_eh_frame = unwind_table;
    search->found = 1;
    return 1;
}

int __wrap__dl_find_object(void *address, struct dl_find_object *result) {
    struct object_search search = {(uintptr_t)address, result, 0};
    dl_iterate_phdr(search_object, &search);
    return search.found ? 0 : -1;
}

/* The C++ runtime reads this flag, glibc 2.32 and later's, to skip atomic
 * operations while the process has one thread. The probe's own copy says
 * "not known to be single-threaded" for good: always the atomic operations,
 * which are right with any number of threads. */
__attribute__((visibility("hidden"))) char __libc_single_threaded = 0;
