/*
 * redivu_syst_Kv - driver library for a simulated measuring apparatus.
 *
 * The apparatus has four kinds of channels, numbered from 0 within each kind:
 * analog inputs (ea), analog outputs (sa), binary inputs (eb) and binary
 * outputs (sb). Every operation is exported in a standard-call form (std...),
 * a C-call form (c...) and, for the value and name operations, an all-double
 * form (...double) in which every number crossing the call is a double.
 *
 * Calling conventions: on 32-bit Windows the std... functions are __stdcall
 * (they remove their arguments) and the c... functions are __cdecl; doubles
 * come back on top of the x87 stack. On 64-bit Windows and on Linux both
 * families use the platform's one C calling convention.
 *
 * Channel numbers: any int32 is accepted. Numbers without a row of their own
 * select the kind's default row; the name of such a channel is the empty text.
 * The all-double forms round a channel number (and a binary value) to the
 * nearest integer, ties to even; NaN, infinities and values outside int32
 * become -2147483648.
 *
 * Texts: Windows-1252 (French, "é" is the byte 0xE9), NUL-terminated, with
 * their byte count as a 32-bit little-endian integer in the four bytes just
 * before the first character. The library owns every text it returns; never
 * free or write one.
 *   - Constant texts (stdnead, stdnsad, stdneb, stdnsb, stddetail, stdtitre)
 *     stay valid while the library is loaded.
 *   - Text copies (every other function returning a text) live in a fixed
 *     ring inside the library: a copy stays intact until at least 4095
 *     further copies have been handed out by the whole process, whatever the
 *     threads. Copy what you keep longer. Copies never allocate memory.
 *
 * Floating point: no function changes the x87 control word or MXCSR, and
 * none raises the invalid-operation, zero-divide or overflow exception,
 * whatever the argument bits and whatever precision, rounding or exception
 * masks the caller runs with; results do not depend on them.
 *
 * Threads: every function may be called from any thread at any time while the
 * library is loaded. The library keeps no state between calls.
 */
#ifndef REDIVU_SYST_KV_H
#define REDIVU_SYST_KV_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define REDIVU_STDCALL __stdcall
#define REDIVU_CDECL __cdecl
#else
#define REDIVU_STDCALL
#define REDIVU_CDECL
#endif

#if defined(REDIVU_BUILDING_LIBRARY) && !defined(_WIN32)
#define REDIVU_API __attribute__((visibility("default")))
#else
#define REDIVU_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Laid out by hand: the declarations are a table, one export a line. */
/* clang-format off */
/* Standard-call family: the channel operations and their integer/copy forms. */
REDIVU_API double REDIVU_STDCALL stdead(int32_t k);                 /* analog input read */
REDIVU_API int32_t REDIVU_STDCALL stdea(int32_t k);                 /* stdead rounded to int32 */
REDIVU_API const char *REDIVU_STDCALL stdnead(int32_t k);           /* analog input name (constant) */
REDIVU_API int32_t REDIVU_STDCALL stdnea(int32_t k);                /* that name read as a number */
REDIVU_API double REDIVU_STDCALL stdsad(int32_t k, double v);       /* analog output write */
REDIVU_API int32_t REDIVU_STDCALL stdsa(int32_t k, int32_t v);      /* v widened unsigned, result rounded */
REDIVU_API const char *REDIVU_STDCALL stdnsad(int32_t k);           /* analog output name (constant) */
REDIVU_API const char *REDIVU_STDCALL stdnsa(int32_t k);            /* analog output name (copy) */
REDIVU_API int32_t REDIVU_STDCALL stdeb(int32_t k);                 /* binary input read */
REDIVU_API const char *REDIVU_STDCALL stdneb(int32_t k);            /* binary input name (constant) */
REDIVU_API int32_t REDIVU_STDCALL stdsb(int32_t k, int32_t v);      /* binary output write */
REDIVU_API const char *REDIVU_STDCALL stdnsb(int32_t k);            /* binary output name (constant) */
REDIVU_API const char *REDIVU_STDCALL stddetail(void);              /* detail text (constant) */
REDIVU_API const char *REDIVU_STDCALL stdtitre(void);               /* title text (constant) */

/* C-call family: the same operations; every text is a copy. */
REDIVU_API double REDIVU_CDECL cead(int32_t k);
REDIVU_API int32_t REDIVU_CDECL cea(int32_t k);
REDIVU_API const char *REDIVU_CDECL cnead(int32_t k);
REDIVU_API int32_t REDIVU_CDECL cnea(int32_t k);
REDIVU_API double REDIVU_CDECL csad(int32_t k, double v);
REDIVU_API int32_t REDIVU_CDECL csa(int32_t k, int32_t v);
REDIVU_API const char *REDIVU_CDECL cnsad(int32_t k);
REDIVU_API const char *REDIVU_CDECL cnsa(int32_t k);
REDIVU_API int32_t REDIVU_CDECL ceb(int32_t k);
REDIVU_API const char *REDIVU_CDECL cneb(int32_t k);
REDIVU_API int32_t REDIVU_CDECL csb(int32_t k, int32_t v);
REDIVU_API const char *REDIVU_CDECL cnsb(int32_t k);
REDIVU_API const char *REDIVU_CDECL cdetail(void);
REDIVU_API const char *REDIVU_CDECL ctitre(void);

/* All-double forms, standard call. Binary results are the int32 read unsigned. */
REDIVU_API double REDIVU_STDCALL stdeadouble(double k);
REDIVU_API const char *REDIVU_STDCALL stdneadouble(double k);
REDIVU_API double REDIVU_STDCALL stdsadouble(double k, double v);
REDIVU_API const char *REDIVU_STDCALL stdnsadouble(double k);
REDIVU_API double REDIVU_STDCALL stdebdouble(double k);
REDIVU_API const char *REDIVU_STDCALL stdnebdouble(double k);
REDIVU_API double REDIVU_STDCALL stdsbdouble(double k, double v);
REDIVU_API const char *REDIVU_STDCALL stdnsbdouble(double k);

/* All-double forms, C call. */
REDIVU_API double REDIVU_CDECL ceadouble(double k);
REDIVU_API const char *REDIVU_CDECL cneadouble(double k);
REDIVU_API double REDIVU_CDECL csadouble(double k, double v);
REDIVU_API const char *REDIVU_CDECL cnsadouble(double k);
REDIVU_API double REDIVU_CDECL cebdouble(double k);
REDIVU_API const char *REDIVU_CDECL cnebdouble(double k);
REDIVU_API double REDIVU_CDECL csbdouble(double k, double v);
REDIVU_API const char *REDIVU_CDECL cnsbdouble(double k);
/* clang-format on */

#ifdef __cplusplus
}
#endif

#endif /* REDIVU_SYST_KV_H */
