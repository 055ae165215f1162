// The C-call family: each function hands its arguments to its standard-call
// twin unchanged; text results come back as copies (cnsa's twin already
// gives one).
#include "redivu_syst_Kv.h"

#include "exports/text_copies.h"

using redivu::copy_text;
using redivu::hand_on_copy;

extern "C" {

double REDIVU_CDECL cead(int32_t k) { return stdead(k); }
int32_t REDIVU_CDECL cea(int32_t k) { return stdea(k); }
const char *REDIVU_CDECL cnead(int32_t k) { return copy_text(stdnead(k)); }
int32_t REDIVU_CDECL cnea(int32_t k) { return stdnea(k); }

double REDIVU_CDECL csad(int32_t k, double v) { return stdsad(k, v); }
int32_t REDIVU_CDECL csa(int32_t k, int32_t v) { return stdsa(k, v); }
const char *REDIVU_CDECL cnsad(int32_t k) { return copy_text(stdnsad(k)); }
const char *REDIVU_CDECL cnsa(int32_t k) { return hand_on_copy(stdnsa(k)); }

int32_t REDIVU_CDECL ceb(int32_t k) { return stdeb(k); }
const char *REDIVU_CDECL cneb(int32_t k) { return copy_text(stdneb(k)); }

int32_t REDIVU_CDECL csb(int32_t k, int32_t v) { return stdsb(k, v); }
const char *REDIVU_CDECL cnsb(int32_t k) { return copy_text(stdnsb(k)); }

const char *REDIVU_CDECL cdetail(void) { return copy_text(stddetail()); }
const char *REDIVU_CDECL ctitre(void) { return copy_text(stdtitre()); }

}  // extern "C"
