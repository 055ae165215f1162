// A read-only view of a PE file (PE32 or PE32+), laid out as the loader maps
// it: the headers and every section at its relative virtual address. The one
// PE reader of the suites: the emulated host loads the 32-bit DLL from it and
// the file checks of both DLLs read it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace redivu::pe {

struct PeSection {
    std::string name;
    std::uint32_t rva;
    std::uint32_t virtual_size;
    std::uint32_t characteristics;
};

struct PeExport {
    std::string name;
    std::uint32_t ordinal;
    std::uint32_t rva;
    bool is_forwarder;  // the address points back into the export directory
    bool is_code;       // the address lies in an executable section
};

struct PeExportDirectory {
    std::string dll_name;
    std::uint32_t ordinal_base;
    std::uint32_t address_count;
    std::vector<PeExport> exports;  // in the order of the name table
};

struct PeImport {
    std::string dll;
    std::string name;  // empty when imported by ordinal
    std::uint32_t ordinal;
    std::uint32_t slot_rva;  // the address-table slot the loader fills
};

struct PeTlsDirectory {
    std::uint32_t template_start_va;
    std::uint32_t template_end_va;
    std::uint32_t index_va;
    std::uint32_t callbacks_va;
    std::uint32_t zero_fill_size;
};

class PeImage {
public:
    static constexpr std::uint16_t kMachineI386 = 0x014C;
    static constexpr std::uint16_t kMachineAmd64 = 0x8664;
    static constexpr std::uint16_t kMachineArm64 = 0xAA64;
    static constexpr std::uint16_t kCharacteristicLargeAddressAware = 0x0020;
    static constexpr std::uint16_t kDllHighEntropyVa = 0x0020;
    static constexpr std::uint16_t kCharacteristicDll = 0x2000;
    static constexpr std::uint16_t kCharacteristicRelocsStripped = 0x0001;
    static constexpr std::uint16_t kDllDynamicBase = 0x0040;
    static constexpr std::uint16_t kDllNxCompat = 0x0100;
    static constexpr std::uint32_t kSectionExecutable = 0x20000000;

    // Throws std::runtime_error naming what is wrong with the file.
    static PeImage from_file(const std::string &path);

    std::uint16_t machine() const { return machine_; }
    std::uint16_t characteristics() const { return characteristics_; }
    std::uint16_t dll_characteristics() const { return dll_characteristics_; }
    bool is_pe32_plus() const { return pe32_plus_; }
    std::uint64_t preferred_base() const { return image_base_; }
    std::uint32_t size_of_image() const { return static_cast<std::uint32_t>(mapped_.size()); }
    std::uint32_t entry_rva() const { return entry_rva_; }
    const std::vector<PeSection> &sections() const { return sections_; }
    const std::vector<std::uint8_t> &mapped() const { return mapped_; }

    bool is_executable_rva(std::uint32_t rva) const;

    // RVAs of the 32-bit words that base relocations adjust; throws on any
    // relocation type other than HIGHLOW (and the ABSOLUTE padding entry), so
    // PE32 only.
    std::vector<std::uint32_t> relocated_words() const;
    // The same for the 64-bit words of a PE32+ image (DIR64 only).
    std::vector<std::uint32_t> relocated_quadwords() const;
    std::optional<PeExportDirectory> exports() const;
    std::vector<PeImport> imports() const;
    std::optional<PeTlsDirectory> tls() const;  // PE32 layout

    std::uint32_t read32(std::uint32_t rva) const;
    std::uint16_t read16(std::uint32_t rva) const;
    std::string read_string(std::uint32_t rva) const;

private:
    struct Directory {
        std::uint32_t rva = 0;
        std::uint32_t size = 0;
    };
    static constexpr int kExportDirectory = 0;
    static constexpr int kImportDirectory = 1;
    static constexpr int kRelocationDirectory = 5;
    static constexpr int kTlsDirectory = 9;

    void check_range(std::uint32_t rva, std::uint32_t size) const;
    std::vector<std::uint32_t> relocated(std::uint16_t wanted_type) const;

    std::uint16_t machine_ = 0;
    std::uint16_t characteristics_ = 0;
    std::uint16_t dll_characteristics_ = 0;
    bool pe32_plus_ = false;
    std::uint64_t image_base_ = 0;
    std::uint32_t entry_rva_ = 0;
    std::vector<Directory> directories_;
    std::vector<PeSection> sections_;
    std::vector<std::uint8_t> mapped_;
};

}  // namespace redivu::pe
