// The observer for 32-bit x86: a cdecl function, so its symbol carries the
// leading underscore of the 32-bit Windows C naming.
#include "tests/hosts/wine/call_observer.h"

// Stack on entry: 4 return address, 8 function, 12 words, 16 count, 20 frame.
// edi holds the frame across the call (the callee must preserve it).
asm(R"(
    .text
    .globl _redivu_observed_call
_redivu_observed_call:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%ebp), %edi
    stmxcsr 16(%edi)
    fnstcw 20(%edi)
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
    andl $-16, %esp
    subl 8(%edi), %esp
1:  testl %ecx, %ecx
    jz 2f
    pushl -4(%esi,%ecx,4)
    decl %ecx
    jmp 1b
2:  fnclex
    fldcw 0(%edi)
    ldmxcsr 4(%edi)
    movl %esp, 32(%edi)
    movl 48(%edi), %ebx
    movl 56(%edi), %esi
    call *8(%ebp)
    movl %esp, 40(%edi)
    stmxcsr 24(%edi)
    fnstenv 80(%edi)
    movl %ebx, 48(%edi)
    movl %esi, 56(%edi)
    movl %eax, 64(%edi)
    movl %edx, 68(%edi)
    cmpl $0, 12(%edi)
    je 3f
    fnclex
    fstpl 72(%edi)
3:  fnstenv 108(%edi)
    fninit
    fldcw 20(%edi)
    ldmxcsr 16(%edi)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");
