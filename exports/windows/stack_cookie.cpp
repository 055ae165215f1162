// The stack protector's guard and failure for the Windows files (the DLL and
// the probe), without a runtime DLL and without an import.
//
// Functions compiled with -fstack-protector-strong copy __stack_chk_guard
// into their frame on entry and call __stack_chk_fail when the copy has
// changed on return. The guard starts at the default security cookie, and
// the load configuration below names it as the file's SecurityCookie: the
// Windows loader (Vista and later, and Wine) replaces a cookie still holding
// that default with a random value when it maps the file, before any of the
// file's code runs. A failed check ends the process at once through the
// fast-fail interrupt, as the system's own cookie check does: no handler, no
// unwinding through the overwritten frame.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace {

// The default cookies the loader recognises and replaces (winnt.h has no
// names for them).
#if defined(_WIN64)
constexpr std::uintptr_t kDefaultSecurityCookie = 0x00002B992DDFA232;
#else
constexpr std::uintptr_t kDefaultSecurityCookie = 0xBB40E64E;
#endif

// The load configuration as Windows 8.1 and later read it, up to the
// Control Flow Guard flags; the fields this file does not use stay zero.
// Pointers are written as pointers so that the linker relocates them.
struct LoadConfiguration {
    std::uint32_t size;
    std::uint32_t time_date_stamp;
    std::uint16_t major_version;
    std::uint16_t minor_version;
    std::uint32_t global_flags_clear;
    std::uint32_t global_flags_set;
    std::uint32_t critical_section_default_timeout;
    std::uintptr_t de_commit_free_block_threshold;
    std::uintptr_t de_commit_total_free_threshold;
    const void *lock_prefix_table;
    std::uintptr_t maximum_allocation_size;
    std::uintptr_t virtual_memory_threshold;
#if defined(_WIN64)
    std::uintptr_t process_affinity_mask;
    std::uint32_t process_heap_flags;
#else
    std::uint32_t process_heap_flags;
    std::uintptr_t process_affinity_mask;
#endif
    std::uint16_t csd_version;
    std::uint16_t dependent_load_flags;
    const void *edit_list;
    std::uintptr_t *security_cookie;
    const void *se_handler_table;
    std::uintptr_t se_handler_count;
    const void *guard_cf_check_function_pointer;
    const void *guard_cf_dispatch_function_pointer;
    const void *guard_cf_function_table;
    const void *guard_cf_function_count;
    // A 32-bit field, written as the address of the linker's absolute symbol
    // __guard_flags, whose value fits in it (the linker makes no base
    // relocation for an absolute symbol); on 64-bit Windows the size field
    // ends the structure right after it.
    const void *guard_flags;
};

// The structure's own size field counts up to the guard flags, without the
// padding a 64-bit structure has after them.
constexpr std::uint32_t kLoadConfigurationSize = offsetof(LoadConfiguration, guard_flags) + sizeof(std::uint32_t);
static_assert(offsetof(LoadConfiguration, guard_flags) == (sizeof(void *) == 8 ? 0x90 : 0x58));
#if defined(_WIN64)
static_assert(kLoadConfigurationSize == 0x94, "the 64-bit load configuration of Windows 8.1");
#else
static_assert(kLoadConfigurationSize == 0x5C, "the 32-bit load configuration of Windows 8.1");
#endif

}  // namespace

extern "C" {

// Control Flow Guard (clang's checks, lld's --guard-cf). On ARM64 and x86
// every indirect call first calls the function the check pointer names, with
// the target in x15 (ARM64) or ecx (x86); on x64 every indirect call goes
// through the function the dispatch pointer names, with the target in rax.
// The loader of a system that enforces the guard replaces both with its own
// check of the target against the function table. Until then, and on systems
// without the guard, every call goes through.
// NOLINTBEGIN(bugprone-reserved-identifier)
extern const char __guard_fids_table[];  // the linker's function table and its figures
extern const char __guard_fids_count[];
extern const char __guard_flags[];
void redivu_guard_check_nothing() {}
extern void (*const __guard_check_icall_fptr)();
[[gnu::section(".00cfg")]] void (*const __guard_check_icall_fptr)() = &redivu_guard_check_nothing;
#if defined(__x86_64__)
// The call itself: a jump to the target, every register as the caller left it.
[[gnu::naked]] void redivu_guard_dispatch_unchecked() { asm("jmp *%rax"); }
extern void (*const __guard_dispatch_icall_fptr)();
[[gnu::section(".00cfg")]] void (*const __guard_dispatch_icall_fptr)() = &redivu_guard_dispatch_unchecked;
#endif
// NOLINTEND(bugprone-reserved-identifier)

// The names the compiler's stack protector refers to.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
std::uintptr_t __stack_chk_guard = kDefaultSecurityCookie;

// NOLINTNEXTLINE(bugprone-reserved-identifier)
[[noreturn]] void __stack_chk_fail() {
#if defined(__aarch64__)
    asm volatile("mov x0, %0\n\tbrk #0xf003" : : "i"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "x0");
#else
    asm volatile("int $0x29" : : "c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE));
#endif
    __builtin_unreachable();
}

// The linker points the file's load configuration directory at this name.
extern const LoadConfiguration _load_config_used;
[[gnu::used]] const LoadConfiguration _load_config_used = {
    .size = kLoadConfigurationSize,
    .time_date_stamp = 0,
    .major_version = 0,
    .minor_version = 0,
    .global_flags_clear = 0,
    .global_flags_set = 0,
    .critical_section_default_timeout = 0,
    .de_commit_free_block_threshold = 0,
    .de_commit_total_free_threshold = 0,
    .lock_prefix_table = nullptr,
    .maximum_allocation_size = 0,
    .virtual_memory_threshold = 0,
#if defined(_WIN64)
    .process_affinity_mask = 0,
    .process_heap_flags = 0,
#else
    .process_heap_flags = 0,
    .process_affinity_mask = 0,
#endif
    .csd_version = 0,
    .dependent_load_flags = 0,
    .edit_list = nullptr,
    .security_cookie = &__stack_chk_guard,
    .se_handler_table = nullptr,
    .se_handler_count = 0,
    .guard_cf_check_function_pointer = &__guard_check_icall_fptr,
#if defined(__x86_64__)
    .guard_cf_dispatch_function_pointer = &__guard_dispatch_icall_fptr,
#else
    .guard_cf_dispatch_function_pointer = nullptr,
#endif
    .guard_cf_function_table = __guard_fids_table,
    .guard_cf_function_count = __guard_fids_count,
    .guard_flags = __guard_flags,
};

}  // extern "C"
