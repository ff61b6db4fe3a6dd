# Start-up of a .COM program: CS = DS = ES = SS = the PSP's segment, the
# program at offset 0x100. Clears the zeroed data when DOS gave the program
# room for it and its stack, notes when it did not, and calls dos_entry.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        movzwl  %sp, %esp               # compiled code addresses the stack through ESP
        xorl    %ebp, %ebp
        cld
        movw    0x0002, %ax             # PSP: first segment past the program's memory
        movw    %cs, %bx
        subw    %bx, %ax                # paragraphs DOS gave the program
        cmpw    $0x1000, %ax
        jae     enough                  # a whole 64 KiB segment
        movl    $__memory_needed, %ecx
        shrl    $4, %ecx
        cmpw    %cx, %ax
        jae     enough
        movb    $1, dos_memory_short
        jmp     run
enough:
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
run:
        calll   dos_entry
        movw    $0x4c00, %ax
        int     $0x21

        .section .data
        .globl dos_memory_short
dos_memory_short:
        .byte   0
