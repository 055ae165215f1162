// The C types of an export from its row of the export list: its parameters',
// its result's and its function pointer's, in the row's calling convention.
// The one place a row becomes a type: the probe and the test kit call every
// export through it, a new one included, without naming them. (The library's
// build checks the list against the public header on its own.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "exports/export_list.h"
#include "redivu_syst_Kv.h"

namespace redivu::export_list {

template <Parameter p>
using ParameterType = std::conditional_t<p == Parameter::int32, std::int32_t, double>;

template <Result r>
using ResultType =
    std::conditional_t<r == Result::real, double, std::conditional_t<r == Result::int32, std::int32_t, const char *>>;

// A row's types: Result(Parameters...) as a Pointer in the row's convention.
template <Convention c, typename R, typename... P>
struct FunctionType {
    using Pointer = R(REDIVU_CDECL *)(P...);
};
template <typename R, typename... P>
struct FunctionType<Convention::standard_call, R, P...> {
    using Pointer = R(REDIVU_STDCALL *)(P...);
};

namespace detail {

template <Convention c, typename R, typename... P, typename Visitor>
decltype(auto) with_parameters(const Export &e, Visitor &&visitor) {
    constexpr std::size_t taken = sizeof...(P);
    if constexpr (taken < std::tuple_size_v<decltype(Export::parameters)>) {
        if (e.parameter_count > taken) {
            if (e.parameters[taken] == Parameter::int32) return with_parameters<c, R, P..., std::int32_t>(e, visitor);
            return with_parameters<c, R, P..., double>(e, visitor);
        }
    }
    return visitor(FunctionType<c, R, P...>{});
}

template <Convention c, typename Visitor>
decltype(auto) with_result(const Export &e, Visitor &&visitor) {
    switch (e.result) {
        case Result::real: return with_parameters<c, ResultType<Result::real>>(e, visitor);
        case Result::int32: return with_parameters<c, ResultType<Result::int32>>(e, visitor);
        case Result::constant_text:
        case Result::text_copy: break;
    }
    return with_parameters<c, ResultType<Result::text_copy>>(e, visitor);
}

// The row by its index in the list: clang 14 takes no reference to an
// element of an array as a template argument.
template <std::size_t index, typename... P>
constexpr auto function_type_of() {
    if constexpr (sizeof...(P) < kExports[index].parameter_count) {
        return function_type_of<index, P..., ParameterType<kExports[index].parameters[sizeof...(P)]>>();
    } else {
        return FunctionType<kExports[index].convention, ResultType<kExports[index].result>, P...>{};
    }
}

}  // namespace detail

// For a row read at run time: calls visitor(FunctionType<c, R, P...>{}) with
// the row's types; every instantiation must return the same type.
template <typename Visitor>
decltype(auto) with_function_type(const Export &e, Visitor &&visitor) {
    if (e.convention == Convention::standard_call) return detail::with_result<Convention::standard_call>(e, visitor);
    return detail::with_result<Convention::c_call>(e, visitor);
}

// For a row known at compile time, by its index in the list.
template <std::size_t index>
using FunctionTypeOf = decltype(detail::function_type_of<index>());

}  // namespace redivu::export_list
