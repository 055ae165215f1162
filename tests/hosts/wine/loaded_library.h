// The DLL under test, loaded once by main() with LoadLibrary, and its exports
// bound by name the way a host binds them. The names and the types of the
// function pointers come from the export list (exports/export_list.h), so
// each export is called with the calling convention the list gives it; the
// library's own build checks the list against the public header.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "exports/export_function_types.h"

namespace redivu::wine {

// Loads the DLL at `path` and binds every export of the list; false, with a
// message on stderr, when it does not load or a name does not resolve.
bool load_library(const std::string &path);

HMODULE library_module();
const std::string &library_path();

// GetProcAddress by name, nullptr when the name is not exported.
const void *export_address(const char *name);

// The address bound for an export of the list at load time.
const void *bound_address(std::string_view name);

// An export's name as a template argument.
template <std::size_t N>
struct ExportName {
    char text[N];
    constexpr ExportName(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace detail {

template <ExportName name>
constexpr std::size_t index_of() {
    for (std::size_t i = 0; i < export_list::kExports.size(); ++i) {
        if (export_list::kExports[i].name == name.view()) return i;
    }
    throw "not an export of the list";  // a compile error where a constant is needed
}

}  // namespace detail

// The bound export `name` as a function pointer of its declared type.
template <ExportName name>
auto exported() {
    constexpr std::size_t index = detail::index_of<name>();
    using Pointer = typename export_list::FunctionTypeOf<index>::Pointer;
    return reinterpret_cast<Pointer>(const_cast<void *>(bound_address(name.view())));
}

// Calls the bound export `name`, e.g. call<"stdead">(3).
template <ExportName name, typename... Arguments>
auto call(Arguments... arguments) {
    return exported<name>()(arguments...);
}

}  // namespace redivu::wine
