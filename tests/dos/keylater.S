# KEYLATER: stays resident and, about five seconds later, puts an Enter
# key into the BIOS keyboard buffer: a key that arrives after a program
# has emptied the type-ahead buffer. With anything on its command line
# (KEYLATER ESC), an Escape instead.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cmpb    $0, 0x80                # the command line's length
        je      1f
        movw    $0x011b, key
1:      movw    $0x351c, %ax            # the timer tick's current handler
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
        movw    key, %cx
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
key:
        .word   0x1c0d                  # Enter
resident_end:
