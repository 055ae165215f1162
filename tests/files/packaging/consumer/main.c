/* Calls the library through each of its three families and prints what it got;
 * exits 1 when the families disagree, which a caller linked to the wrong
 * names or with the wrong calling convention sees first. */
#include <stdio.h>
#include <string.h>

#include "redivu_syst_Kv.h"

#define ANALOG_INPUT 4

int main(void) {
    const double standard = stdead(ANALOG_INPUT);
    const double c_call = cead(ANALOG_INPUT);
    const double all_double = stdeadouble(ANALOG_INPUT);
    printf("title: %s\n", stdtitre());
    printf("analog input %d: %.17g %.17g %.17g\n", ANALOG_INPUT, standard, c_call, all_double);
    if (strcmp(stdtitre(), ctitre()) != 0 || standard != c_call || standard != all_double) {
        printf("the families disagree\n");
        return 1;
    }
    return 0;
}
