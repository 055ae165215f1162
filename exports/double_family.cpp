// The all-double forms: channel numbers and binary values are rounded with
// to_int32, analog values pass unchanged, binary results are widened
// unsigned, texts come back as copies. std...double forms end in the
// standard-call family, c...double forms in the C-call family, whose text
// forms already give a copy.
#include "redivu_syst_Kv.h"

#include "apparatus/arithmetic/conversions.h"
#include "exports/text_copies.h"

using namespace redivu;

extern "C" {

double REDIVU_STDCALL stdeadouble(double k) { return stdead(to_int32(k)); }
const char *REDIVU_STDCALL stdneadouble(double k) { return copy_text(stdnead(to_int32(k))); }
double REDIVU_STDCALL stdsadouble(double k, double v) { return stdsad(to_int32(k), v); }
const char *REDIVU_STDCALL stdnsadouble(double k) { return copy_text(stdnsad(to_int32(k))); }
double REDIVU_STDCALL stdebdouble(double k) { return widen_unsigned(stdeb(to_int32(k))); }
const char *REDIVU_STDCALL stdnebdouble(double k) { return copy_text(stdneb(to_int32(k))); }
double REDIVU_STDCALL stdsbdouble(double k, double v) { return widen_unsigned(stdsb(to_int32(k), to_int32(v))); }
const char *REDIVU_STDCALL stdnsbdouble(double k) { return copy_text(stdnsb(to_int32(k))); }

double REDIVU_CDECL ceadouble(double k) { return cead(to_int32(k)); }
const char *REDIVU_CDECL cneadouble(double k) { return hand_on_copy(cnead(to_int32(k))); }
double REDIVU_CDECL csadouble(double k, double v) { return csad(to_int32(k), v); }
const char *REDIVU_CDECL cnsadouble(double k) { return hand_on_copy(cnsad(to_int32(k))); }
double REDIVU_CDECL cebdouble(double k) { return widen_unsigned(ceb(to_int32(k))); }
const char *REDIVU_CDECL cnebdouble(double k) { return hand_on_copy(cneb(to_int32(k))); }
double REDIVU_CDECL csbdouble(double k, double v) { return widen_unsigned(csb(to_int32(k), to_int32(v))); }
const char *REDIVU_CDECL cnsbdouble(double k) { return hand_on_copy(cnsb(to_int32(k))); }

}  // extern "C"
