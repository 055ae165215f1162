/* A program that copies a variable of glibc 2.32 at load time: the version
 * check must catch it although the symbol is defined in the program itself. */
#include <stdio.h>
#include <sys/single_threaded.h>

int main(void) {
    printf("%d\n", __libc_single_threaded);
    return 0;
}
