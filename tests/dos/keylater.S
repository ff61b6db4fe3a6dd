# KEYLATER: stays resident and, about five seconds later, puts an Enter
# key into the BIOS keyboard buffer: a key that arrives after a program
# has emptied the type-ahead buffer.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        movw    $0x351c, %ax            # the timer tick's current handler
        int     $0x21
        movw    %bx, old_handler
        movw    %es, old_handler + 2
        movw    $0x251c, %ax
        movw    $tick, %dx
        int     $0x21
        movw    $0x3100, %ax            # end, keeping the program's paragraphs
        movw    $(resident_end - _start + 0x100 + 15) / 16, %dx
        int     $0x21

tick:
        pushw   %ax
        pushw   %cx
        pushw   %ds
        movw    %cs, %ax
        movw    %ax, %ds
        decw    ticks_left
        jnz     chain
        movw    $0x0500, %ax
        movw    $0x1c0d, %cx
        int     $0x16
chain:
        popw    %ds
        popw    %cx
        popw    %ax
        ljmp    *%cs:old_handler

old_handler:
        .word   0, 0
ticks_left:
        .word   91
resident_end:
