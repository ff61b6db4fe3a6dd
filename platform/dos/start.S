# Start-up of a .COM program: CS = DS = ES = SS = the PSP's segment, the
# program at offset 0x100. Refuses a processor older than the 386 in 8086
# instructions, before any 386 one; puts the stack at the top of the
# program's own memory (a loader may leave SP past it); clears the zeroed
# data when DOS gave the program room for it and its stack, notes when it
# did not, and calls dos_entry.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        # An 8086 keeps FLAGS bits 12-15 set; a 286 in real mode keeps them
        # clear; a 386 lets them change. The flags as found come back after.
        pushfw
        pushfw
        popw    %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      too_old
        orw     $0xf000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0xf000, %ax
        jz      too_old
        popfw
        movw    0x0002, %ax             # PSP: first segment past the program's memory
        movw    %cs, %bx
        subw    %bx, %ax                # paragraphs DOS gave the program
        movw    $0xfffe, %sp            # a whole 64 KiB segment: its top
        cmpw    $0x1000, %ax
        jae     stack_set
        movw    %ax, %sp                # less: the top of what DOS gave
        shlw    $4, %sp
        subw    $2, %sp
stack_set:
        movzwl  %sp, %esp               # compiled code addresses the stack through ESP
        xorl    %ebp, %ebp
        cld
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

too_old:
        movw    $too_old_text, %dx
        movb    $0x09, %ah
        int     $0x21
        # A failure ends with errorlevel 1 where DOS has exit codes (2.0
        # and later); DOS 1 has only the plain return.
        movb    $0x30, %ah
        int     $0x21
        cmpb    $2, %al
        jb      plain_return
        movw    $0x4c01, %ax
        int     $0x21
plain_return:
        int     $0x20

too_old_text:
        .ascii  "\r\nRequires a 386 or later\r\n$"

        .section .data
        .globl dos_memory_short
dos_memory_short:
        .byte   0
