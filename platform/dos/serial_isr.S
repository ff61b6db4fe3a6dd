# The UART's receive interrupt: every byte the UART holds goes into a ring
# of 256, dropped where the ring is full, and the interrupt controller is
# told the interrupt is done. The C++ side (serial.cpp) takes the bytes
# out between serial_tail and serial_head.
        .code16
        .section .text
        .globl serial_isr
serial_isr:
        pushw   %ax
        pushw   %bx
        pushw   %dx
        pushw   %ds
        movw    %cs, %ax
        movw    %ax, %ds
next_byte:
        movw    serial_base, %dx
        addw    $5, %dx                 # line status
        inb     %dx, %al
        testb   $1, %al                 # data ready
        jz      done
        movw    serial_base, %dx
        inb     %dx, %al                # the byte
        movw    serial_head, %bx
        movb    %al, serial_ring(%bx)
        incw    %bx
        andw    $255, %bx
        cmpw    serial_tail, %bx
        je      next_byte               # full: the byte is dropped
        movw    %bx, serial_head
        jmp     next_byte
done:
        movb    $0x20, %al              # end of interrupt
        outb    %al, $0x20
        popw    %ds
        popw    %dx
        popw    %bx
        popw    %ax
        iret

        .section .data
        .globl serial_base, serial_head, serial_tail, serial_ring
serial_base:
        .word   0
serial_head:
        .word   0
serial_tail:
        .word   0
serial_ring:
        .skip   256
