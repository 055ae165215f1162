// Hosts keep the stack only 4-byte aligned, and the emulator does not fault
// on a misaligned aligned-SSE access, so the code itself is searched: no
// instruction that needs a 16-byte aligned memory operand may address the
// stack (ESP or EBP based), unless it is ESP based in a function that has
// aligned ESP to 16 bytes itself (an `and esp, -16` earlier in the function,
// which the compiler writes for a local it aligns: the zeroed reply buffer of
// the tray command). Such an access appears when the library is built
// assuming the caller's 16-byte alignment. The scan reads the code in address
// order and takes a `ret`, or the `int3` padding the linker puts between
// functions, as the end of a function: an access after the function's first
// `ret` counts as unaligned, the safe side, and a function that ends in a
// tail jump hands no alignment to the next.
#include <gtest/gtest.h>

#include <capstone/capstone.h>

#include <string>
#include <vector>

#include "tests/support/file_images/pe_image.h"

namespace redivu::emulated {
namespace {

using pe::PeImage;
using pe::PeSection;

// Legacy-SSE instructions whose 16-byte memory operand must be aligned
// (the unaligned forms movups, movupd, movdqu and lddqu are left out).
bool needs_aligned_operand(unsigned id) {
    // Laid out by hand: the instructions in rows of a kind.
    // clang-format off
    switch (id) {
    case X86_INS_MOVAPS: case X86_INS_MOVAPD: case X86_INS_MOVDQA: case X86_INS_MOVNTPS:
    case X86_INS_MOVNTPD: case X86_INS_MOVNTDQ: case X86_INS_MOVNTDQA:
    case X86_INS_ADDPD: case X86_INS_ADDPS: case X86_INS_SUBPD: case X86_INS_SUBPS:
    case X86_INS_MULPD: case X86_INS_MULPS: case X86_INS_DIVPD: case X86_INS_DIVPS:
    case X86_INS_ANDPD: case X86_INS_ANDPS: case X86_INS_ANDNPD: case X86_INS_ANDNPS:
    case X86_INS_ORPD: case X86_INS_ORPS: case X86_INS_XORPD: case X86_INS_XORPS:
    case X86_INS_PXOR: case X86_INS_POR: case X86_INS_PAND: case X86_INS_PANDN:
    case X86_INS_PADDD: case X86_INS_PADDQ: case X86_INS_PSUBD: case X86_INS_PSUBQ:
    case X86_INS_PCMPEQB: case X86_INS_PCMPEQD: case X86_INS_PUNPCKLQDQ: case X86_INS_UNPCKLPD:
    case X86_INS_SHUFPS: case X86_INS_SHUFPD: case X86_INS_PSHUFD: case X86_INS_CVTDQ2PD:
        return true;
    default:
        return false;
    }
    // clang-format on
}

// Calls `visit` with every instruction of the image's executable sections.
template <typename Visit>
void for_each_instruction(const PeImage &image, Visit visit) {
    csh disassembler;
    if (cs_open(CS_ARCH_X86, CS_MODE_32, &disassembler) != CS_ERR_OK) throw std::runtime_error("cs_open");
    cs_option(disassembler, CS_OPT_DETAIL, CS_OPT_ON);
    cs_option(disassembler, CS_OPT_SKIPDATA, CS_OPT_ON);
    for (const PeSection &section : image.sections()) {
        if ((section.characteristics & PeImage::kSectionExecutable) == 0) continue;
        cs_insn *instructions = nullptr;
        const std::size_t count = cs_disasm(disassembler, image.mapped().data() + section.rva, section.virtual_size,
                                            image.preferred_base() + section.rva, 0, &instructions);
        for (std::size_t i = 0; i < count; ++i) visit(instructions[i]);
        cs_free(instructions, count);
    }
    cs_close(&disassembler);
}

// `and esp, imm` with an immediate that clears at least the low four bits.
bool aligns_esp_to_16(const cs_insn &instruction) {
    if (instruction.id != X86_INS_AND || instruction.detail == nullptr) return false;
    const cs_x86 &x86 = instruction.detail->x86;
    return x86.op_count == 2 && x86.operands[0].type == X86_OP_REG && x86.operands[0].reg == X86_REG_ESP &&
           x86.operands[1].type == X86_OP_IMM && (x86.operands[1].imm & 0xF) == 0;
}

std::vector<std::string> aligned_stack_accesses(const PeImage &image) {
    std::vector<std::string> found;
    bool esp_aligned = false;  // by the function itself, since its start
    for_each_instruction(image, [&](const cs_insn &instruction) {
        if (aligns_esp_to_16(instruction)) esp_aligned = true;
        if (instruction.id == X86_INS_RET || instruction.id == X86_INS_INT3) esp_aligned = false;
        if (instruction.detail == nullptr || !needs_aligned_operand(instruction.id)) return;
        const cs_x86 &x86 = instruction.detail->x86;
        for (int op = 0; op < x86.op_count; ++op) {
            const cs_x86_op &operand = x86.operands[op];
            if (operand.type != X86_OP_MEM) continue;
            if (operand.mem.base == X86_REG_ESP && esp_aligned) continue;
            if (operand.mem.base == X86_REG_ESP || operand.mem.base == X86_REG_EBP) {
                found.push_back(std::string(instruction.mnemonic) + " " + instruction.op_str + " at 0x" +
                                std::to_string(instruction.address));
            }
        }
    });
    return found;
}

TEST(AlignedSseScan, NoAlignedSseAccessAddressesTheStack) {
    const PeImage image = PeImage::from_file(REDIVU_WIN32_DLL);
    const std::vector<std::string> found = aligned_stack_accesses(image);
    for (std::size_t row = 0; row < found.size(); ++row) ADD_FAILURE() << "row " << row << ": " << found[row];
}

TEST(AlignedSseScan, TheScanSeesTheLibrarysSseCode) {
    // The library does its arithmetic in SSE2: a scan that finds no SSE
    // instruction at all would be looking at the wrong bytes.
    const PeImage image = PeImage::from_file(REDIVU_WIN32_DLL);
    int sse_instructions = 0;
    for_each_instruction(image, [&](const cs_insn &instruction) {
        if (instruction.id == X86_INS_MOVSD || instruction.id == X86_INS_MULSD) ++sse_instructions;
    });
    EXPECT_GT(sse_instructions, 0);
}

}  // namespace
}  // namespace redivu::emulated
