/* Calls one export of a Linux build of the library COUNT times on a default
 * row (channel 5, value 1), for counting the instructions a call executes
 * under qemu-user: see qemu_user_counts.sh.
 *
 * Usage: qemu_user_caller LIBRARY EXPORT SHAPE COUNT
 * SHAPE: d_i (double from int32), i_i (int32 from int32), d_d (double from
 * double), d_dd (double from two doubles), p_v (text from nothing). */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static volatile double sink;

int main(int argc, char **argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: %s LIBRARY EXPORT SHAPE COUNT\n", argv[0]);
        return 2;
    }
    void *library = dlopen(argv[1], RTLD_NOW);
    void *export = library ? dlsym(library, argv[2]) : NULL;
    if (!export) {
        fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    const long count = atol(argv[4]);
    const char *shape = argv[3];
    if (!strcmp(shape, "d_i")) {
        double (*f)(int32_t) = (double (*)(int32_t)) export;
        for (long i = 0; i < count; ++i) sink = f(5);
    } else if (!strcmp(shape, "i_i")) {
        int32_t (*f)(int32_t) = (int32_t(*)(int32_t)) export;
        for (long i = 0; i < count; ++i) sink = f(5);
    } else if (!strcmp(shape, "d_d")) {
        double (*f)(double) = (double (*)(double)) export;
        for (long i = 0; i < count; ++i) sink = f(5.0);
    } else if (!strcmp(shape, "d_dd")) {
        double (*f)(double, double) = (double (*)(double, double)) export;
        for (long i = 0; i < count; ++i) sink = f(5.0, 1.0);
    } else if (!strcmp(shape, "p_v")) {
        const char *(*f)(void) = (const char *(*)(void)) export;
        for (long i = 0; i < count; ++i) sink = (double)(uintptr_t)f();
    } else {
        fprintf(stderr, "unknown shape %s\n", shape);
        return 2;
    }
    return 0;
}
