// The DLL under test, loaded once by main() with LoadLibrary, and its exports
// bound by name the way a host binds them: function pointers whose types come
// from the library's public header, so each is called with its declared
// calling convention.
#pragma once

#include <windows.h>

#include <string>

#include "redivu_syst_Kv.h"

namespace redivu::wine {

struct HostApi {
    decltype(&::stdead) stdead;
    decltype(&::stdea) stdea;
    decltype(&::stdnead) stdnead;
    decltype(&::stdnea) stdnea;
    decltype(&::stdsad) stdsad;
    decltype(&::stdsa) stdsa;
    decltype(&::stdnsad) stdnsad;
    decltype(&::stdnsa) stdnsa;
    decltype(&::stdeb) stdeb;
    decltype(&::stdneb) stdneb;
    decltype(&::stdsb) stdsb;
    decltype(&::stdnsb) stdnsb;
    decltype(&::stddetail) stddetail;
    decltype(&::stdtitre) stdtitre;

    decltype(&::cead) cead;
    decltype(&::cea) cea;
    decltype(&::cnead) cnead;
    decltype(&::cnea) cnea;
    decltype(&::csad) csad;
    decltype(&::csa) csa;
    decltype(&::cnsad) cnsad;
    decltype(&::cnsa) cnsa;
    decltype(&::ceb) ceb;
    decltype(&::cneb) cneb;
    decltype(&::csb) csb;
    decltype(&::cnsb) cnsb;
    decltype(&::cdetail) cdetail;
    decltype(&::ctitre) ctitre;

    decltype(&::stdeadouble) stdeadouble;
    decltype(&::stdneadouble) stdneadouble;
    decltype(&::stdsadouble) stdsadouble;
    decltype(&::stdnsadouble) stdnsadouble;
    decltype(&::stdebdouble) stdebdouble;
    decltype(&::stdnebdouble) stdnebdouble;
    decltype(&::stdsbdouble) stdsbdouble;
    decltype(&::stdnsbdouble) stdnsbdouble;

    decltype(&::ceadouble) ceadouble;
    decltype(&::cneadouble) cneadouble;
    decltype(&::csadouble) csadouble;
    decltype(&::cnsadouble) cnsadouble;
    decltype(&::cebdouble) cebdouble;
    decltype(&::cnebdouble) cnebdouble;
    decltype(&::csbdouble) csbdouble;
    decltype(&::cnsbdouble) cnsbdouble;
};

// Loads the DLL at `path`; false, with a message on stderr, when it does not
// load or one of the 44 names does not resolve.
bool load_library(const std::string &path);

HMODULE library_module();
const std::string &library_path();
const HostApi &api();

// GetProcAddress by name, nullptr when the name is not exported.
const void *export_address(const char *name);

}  // namespace redivu::wine
