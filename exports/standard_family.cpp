// The standard-call family: the ten channel operations as they stand, and
// integer and copied-text forms of them.
#include "redivu_syst_Kv.h"

#include "apparatus/arithmetic/conversions.h"
#include "apparatus/channel_table.h"
#include "exports/number_reading.h"
#include "exports/text_copies.h"

using namespace redivu;

extern "C" {

double REDIVU_STDCALL stdead(int32_t k) { return apparatus::analog_input_read(k); }
// The same read as stdead, rounded from the two words of its double: a 32-bit
// target keeps them in registers rather than on a realigned stack.
int32_t REDIVU_STDCALL stdea(int32_t k) { return to_int32(apparatus::analog_input_words(k)); }
const char *REDIVU_STDCALL stdnead(int32_t k) { return apparatus::analog_input_name(k); }
int32_t REDIVU_STDCALL stdnea(int32_t k) { return to_int32(read_number(stdnead(k))); }

double REDIVU_STDCALL stdsad(int32_t k, double v) { return apparatus::analog_output_write(k, v); }
int32_t REDIVU_STDCALL stdsa(int32_t k, int32_t v) { return to_int32(stdsad(k, widen_unsigned(v))); }
const char *REDIVU_STDCALL stdnsad(int32_t k) { return apparatus::analog_output_name(k); }
const char *REDIVU_STDCALL stdnsa(int32_t k) { return copy_text(stdnsad(k)); }

int32_t REDIVU_STDCALL stdeb(int32_t k) { return apparatus::binary_input_read(k); }
const char *REDIVU_STDCALL stdneb(int32_t k) { return apparatus::binary_input_name(k); }

int32_t REDIVU_STDCALL stdsb(int32_t k, int32_t v) { return apparatus::binary_output_write(k, v); }
const char *REDIVU_STDCALL stdnsb(int32_t k) { return apparatus::binary_output_name(k); }

const char *REDIVU_STDCALL stddetail(void) { return apparatus::detail(); }
const char *REDIVU_STDCALL stdtitre(void) { return apparatus::title(); }

}  // extern "C"
