/* The stack protector's guard as the library's own code reads it, where the
 * guard is a variable (musl on aarch64 and 32-bit ARM): the library is
 * opened, and its global offset table slot for __stack_chk_guard, at the
 * offset given (check_library_stack_guard.sh reads it from the file's
 * relocations), is followed to the guard. Prints one line:
 *   slot <address it holds> musl <address of musl's __stack_chk_guard> bytes <the guard's bytes in hex>
 *   library_stack_guard LIBRARY SLOT_OFFSET_HEX */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

enum { kUsage = 2, kLoadFailed = 3 };

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIBRARY SLOT_OFFSET_HEX\n", argv[0]);
        return kUsage;
    }
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    struct link_map *map = NULL;
    if (library == NULL || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || map == NULL) {
        fprintf(stderr, "cannot open %s: %s\n", argv[1], dlerror());
        return kLoadFailed;
    }
    const uintptr_t slot_address = (uintptr_t)map->l_addr + (uintptr_t)strtoull(argv[2], NULL, 16);
    const unsigned char *guard = *(const unsigned char *const *)slot_address;
    const void *musl_guard = dlsym(RTLD_DEFAULT, "__stack_chk_guard");
    printf("slot %p musl %p bytes ", (const void *)guard, musl_guard);
    for (size_t index = 0; index < sizeof(uintptr_t); ++index) printf("%02x", guard[index]);
    printf("\n");
    return 0;
}
