// The observer for x86-64 Windows. Arguments arrive in rcx (function), rdx
// (words), r8 (count, unused: both argument positions are always loaded) and
// r9 (frame). rdi holds the frame and r12 the function across the call (the
// callee must preserve both).
#include "tests/hosts/wine/call_observer.h"

asm(R"(
    .text
    .globl redivu_observed_call
redivu_observed_call:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rbx
    pushq %rsi
    pushq %rdi
    pushq %r12
    movq %r9, %rdi
    movq %rcx, %r12
    stmxcsr 16(%rdi)
    fnstcw 20(%rdi)
    movq %rdx, %rsi
    andq $-16, %rsp
    subq $32, %rsp
    fnclex
    fldcw 0(%rdi)
    ldmxcsr 4(%rdi)
    movq 0(%rsi), %rcx
    movq 8(%rsi), %rdx
    movq 0(%rsi), %xmm0
    movq 8(%rsi), %xmm1
    movq %rsp, 32(%rdi)
    movq 48(%rdi), %rbx
    movq 56(%rdi), %rsi
    call *%r12
    movq %rsp, 40(%rdi)
    stmxcsr 24(%rdi)
    fnstenv 80(%rdi)
    movq %rbx, 48(%rdi)
    movq %rsi, 56(%rdi)
    movq %rax, 64(%rdi)
    movq %xmm0, 72(%rdi)
    fnstenv 108(%rdi)
    fninit
    fldcw 20(%rdi)
    ldmxcsr 16(%rdi)
    leaq -32(%rbp), %rsp
    popq %r12
    popq %rdi
    popq %rsi
    popq %rbx
    popq %rbp
    ret
)");
