/* A C caller: the header declares every export with its calling convention. */
#include <stdio.h>
#include "redivu_syst_Kv.h"

int main(void) {
    printf("title: %s\n", stdtitre());
    printf("analog input 4: %.17g\n", stdead(4));
    printf("analog output 1 (%s) <- 2.5: %g\n", stdnsad(1), csad(1, 2.5));
    printf("binary output 1 (%s) <- 7: %d\n", cnsb(1), (int)stdsb(1, 7));
    return 0;
}
