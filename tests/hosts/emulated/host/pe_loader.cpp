/*
 * Prepares a whole image in a host-side buffer, relocating it and filling its import slots there,
 * then copies it into the guest in one write and sets protections. The returned record carries the
 * exports and TLS details as guest addresses. A thread's static TLS is a separate step that needs
 * this record, since it copies the template out of the loaded image.
 */
#include "tests/hosts/emulated/host/pe_loader.h"

#include <cstring>
#include <stdexcept>

#include "tests/hosts/emulated/host/guest_layout.h"

namespace redivu::emulated {
namespace {

constexpr std::uint32_t kSectionReadable = 0x40000000;
constexpr std::uint32_t kSectionWritable = 0x80000000;
// The module's TLS index: it is the only module with static TLS in this host.
constexpr std::uint32_t kModuleTlsIndex = 0;

// Rounds up to whole pages: 0 stays 0, and 1 becomes one page.
std::uint32_t pages(std::uint32_t size) { return (size + layout::kPageSize - 1) & ~(layout::kPageSize - 1); }

// Translates the section's flag bits one by one into Unicorn's; a section with none of the three
// becomes inaccessible.
std::uint32_t protection_of(std::uint32_t characteristics) {
    std::uint32_t protection = UC_PROT_NONE;
    if ((characteristics & kSectionReadable) != 0) protection |= UC_PROT_READ;
    if ((characteristics & kSectionWritable) != 0) protection |= UC_PROT_WRITE;
    if ((characteristics & PeImage::kSectionExecutable) != 0) protection |= UC_PROT_EXEC;
    return protection;
}

// Word is the width of a relocated pointer. The buffer is laid out as in memory, so an RVA is a
// plain offset into it, and memcpy allows places that are not aligned. The cast wraps the sum to
// the word: moving from 0x10000000 to 0x00500000 turns 0x10001234 into 0x00501234.
template <typename Word>
void relocate(std::vector<std::uint8_t> &bytes, const std::vector<std::uint32_t> &places, std::uint64_t delta) {
    for (const std::uint32_t rva : places) {
        Word word;
        std::memcpy(&word, bytes.data() + rva, sizeof word);
        word = static_cast<Word>(word + delta);
        std::memcpy(bytes.data() + rva, &word, sizeof word);
    }
}

template <typename Word>
void bind_imports(std::vector<std::uint8_t> &bytes, const PeImage &image, ImportStubs &stubs) {
    // Slots are filled by RVA in the buffer, with the stub's address narrowed to the machine's
    // pointer width.
    for (const PeImport &import : image.imports()) {
        const auto stub = static_cast<Word>(stubs.resolve(import.dll, import.name));
        std::memcpy(bytes.data() + import.slot_rva, &stub, sizeof stub);
    }
}

}  // namespace

LoadedModule load_module(GuestMachine &machine, const PeImage &image, std::uint64_t base, ImportStubs &stubs) {
    if (base % 0x10000 != 0) throw std::runtime_error("image base must be 64 KiB aligned");
    std::vector<std::uint8_t> bytes = image.mapped();
    if (image.machine() != machine.pe_machine())
        throw std::runtime_error("the image is for another machine than this host's");
    const bool wide = machine.pe_machine() != PeImage::kMachineI386;
    if (image.is_pe32_plus() != wide)
        throw std::runtime_error("a PE32 image on a 64-bit machine or a PE32+ one on x86");
    // Modulo 2^64, so a base below the preferred one works as a negative distance.
    const std::uint64_t delta = base - image.preferred_base();
    if (wide) {
        // The TLS code further down reads and writes 4-byte pointers, which suits 32-bit images
        // only.
        if (image.tls()) throw std::runtime_error("static TLS in a PE32+ image: this host has none to give");
        relocate<std::uint64_t>(bytes, image.relocated_quadwords(), delta);
        bind_imports<std::uint64_t>(bytes, image, stubs);
    } else {
        if (base > UINT32_MAX) throw std::runtime_error("a 32-bit image above 4 GiB");
        relocate<std::uint32_t>(bytes, image.relocated_words(), delta);
        bind_imports<std::uint32_t>(bytes, image, stubs);
    }

    const std::uint32_t size = pages(image.size_of_image());
    machine.map(base, size, UC_PROT_ALL);
    machine.write(base, bytes.data(), bytes.size());
    // This covers the whole image, so it has to come before the section loop; run afterwards, it
    // would take write and execute rights away from every section. Pages that belong to no section
    // stay read-only.
    check_uc(uc_mem_protect(machine.engine(), base, size, UC_PROT_READ), "protect headers");
    for (const PeSection &section : image.sections()) {
        const std::uint32_t section_size = pages(section.virtual_size);
        if (section_size == 0) continue;
        check_uc(
            uc_mem_protect(machine.engine(), base + section.rva, section_size, protection_of(section.characteristics)),
            "protect section");
    }

    LoadedModule module{base, base + image.entry_rva(), {}, {}, std::nullopt};
    if (const auto exports = image.exports()) {
        for (const PeExport &entry : exports->exports) module.exports[entry.name] = base + entry.rva;
    }
    if (auto tls = image.tls()) {
        module.tls = tls;
        // Tells the library which entry of the thread's TLS pointer array is its own;
        // set_up_thread_tls fills the same entry.
        machine.write32(tls->index_va, kModuleTlsIndex);
        if (tls->callbacks_va != 0) {
            // The callback list has no length: a zero word ends it. The addresses are kept in list
            // order.
            for (std::uint32_t at = tls->callbacks_va;; at += 4) {
                const std::uint32_t callback = machine.read32(at);
                if (callback == 0) break;
                module.tls_callbacks.push_back(callback);
            }
        }
    }
    return module;
}

// Needs a module already loaded, because the template is read from guest memory with its
// relocations applied. Does nothing for a module without static TLS.
void set_up_thread_tls(X86Machine &machine, const LoadedModule &module, const GuestThread &thread) {
    if (!module.tls) return;
    const PeTlsDirectory &tls = *module.tls;
    const std::uint32_t template_size = tls.template_end_va - tls.template_start_va;
    if (template_size + tls.zero_fill_size > layout::kPageSize)
        throw std::runtime_error("static TLS data larger than the host provides");
    // The block is the template followed by zeros: 0x20 template bytes and a zero fill of 0x10
    // make 0x30 bytes, the last 0x10 of them zero.
    std::vector<std::uint8_t> data(template_size + tls.zero_fill_size, 0);
    if (template_size != 0) machine.read(tls.template_start_va, data.data(), template_size);
    if (!data.empty()) machine.write(thread.tls_block, data.data(), data.size());
    // Code finds its block through this pointer in the thread's TEB, so each thread must be given
    // its own tls_block.
    machine.write32(thread.teb + X86Machine::kTebStaticTlsPointers + 4 * kModuleTlsIndex, thread.tls_block);
}

}  // namespace redivu::emulated
