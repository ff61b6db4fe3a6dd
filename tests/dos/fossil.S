# FOSSIL: a small FOSSIL driver for COM1, as boards load one (X00, BNU),
# polling the UART: interrupt 14h function 04h answers 1954h, 01h sends a
# byte once the transmitter is empty, 02h waits for one, 03h gives the
# UART's line status in AH and its modem status in AL (bit 7: carrier),
# 05h ends, 08h waits until all is sent. It stays resident. Other ports and
# functions go to the BIOS.
#
# FOSSIL REPORT: errorlevel 1 when bytes were sent through it since it was
# loaded, 0 when none were, 2 when it is not loaded.
        .code16
        .section .text.start, "ax"
        .globl _start
_start:
        cmpb    $0, 0x80                # a command tail: the report
        jne     report
        movw    $0x3514, %ax            # interrupt 14h's handler
        int     $0x21
        movw    %bx, old_handler
        movw    %es, old_handler + 2
        movw    $0x2514, %ax
        movw    $fossil, %dx
        int     $0x21
        movw    $0x3100, %ax            # end, keeping the program's paragraphs
        movw    $(resident_end - _start + 0x100 + 15) / 16, %dx
        int     $0x21
report:
        movw    $0x7e00, %ax
        xorw    %dx, %dx
        int     $0x14
        cmpb    $0x19, %ah              # the driver's mark
        je      exit                    # AL: whether bytes were sent
        movb    $2, %al                 # not loaded
exit:
        movb    $0x4c, %ah
        int     $0x21

fossil:
        cmpw    $0, %dx                 # COM1 only
        jne     bios
        cmpb    $0x01, %ah
        je      send
        cmpb    $0x02, %ah
        je      receive
        cmpb    $0x03, %ah
        je      status
        cmpb    $0x04, %ah
        je      init
        cmpb    $0x05, %ah
        je      done
        cmpb    $0x08, %ah
        je      flush
        cmpb    $0x7e, %ah
        je      tell
bios:
        ljmp    *%cs:old_handler

init:
        movw    $0x1954, %ax
        movw    $0x051b, %bx            # revision 5, functions up to 1Bh
        iret
send:
        pushw   %dx
        pushw   %ax
        movb    $1, %cs:used
        movw    $0x3fd, %dx             # line status
wait_room:
        inb     %dx, %al
        testb   $0x20, %al
        jz      wait_room
        popw    %ax
        movw    $0x3f8, %dx
        outb    %al, %dx
        popw    %dx
        jmp     status
receive:
        pushw   %dx
        movw    $0x3fd, %dx
wait_byte:
        inb     %dx, %al
        testb   $1, %al
        jz      wait_byte
        movw    $0x3f8, %dx
        inb     %dx, %al
        xorb    %ah, %ah
        popw    %dx
        iret
status:
        pushw   %dx
        movw    $0x3fd, %dx
        inb     %dx, %al
        movb    %al, %ah
        incw    %dx                     # modem status
        inb     %dx, %al
        orb     $0x08, %al
        popw    %dx
        iret
flush:
        pushw   %dx
        pushw   %ax
        movw    $0x3fd, %dx
wait_empty:
        inb     %dx, %al
        testb   $0x40, %al
        jz      wait_empty
        popw    %ax
        popw    %dx
done:
        iret
tell:
        movb    $0x19, %ah
        movb    %cs:used, %al
        iret

old_handler:
        .word   0, 0
used:
        .byte   0
resident_end:
