# The UART's interrupt: every byte the UART holds goes into the receive
# ring (dropped where it is full); each time its transmitter is empty it
# takes the next byte of the send ring, and when that ring is empty its
# transmit interrupt is turned off until serial.cpp puts more in. Line and
# modem status interrupts are read away. Both rings hold 256 bytes; the
# C++ side (serial.cpp) takes from the receive ring's tail and puts at the
# send ring's head.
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
next:
        movw    serial_base, %dx
        addw    $2, %dx                 # interrupt identification
        inb     %dx, %al
        testb   $1, %al                 # none pending
        jnz     done
        andb    $6, %al                 # a FIFO's character timeout is a receive
        cmpb    $4, %al
        je      receive
        cmpb    $2, %al
        je      transmit
        movw    serial_base, %dx
        addw    $5, %dx                 # 6: line status
        cmpb    $6, %al
        je      read_status
        incw    %dx                     # 0: modem status
read_status:
        inb     %dx, %al
        jmp     next
receive:
        movw    serial_base, %dx
        inb     %dx, %al
        movw    serial_head, %bx
        movb    %al, serial_ring(%bx)
        incw    %bx
        andw    $255, %bx
        cmpw    serial_tail, %bx
        je      next                    # full: the byte is dropped
        movw    %bx, serial_head
        jmp     next
transmit:
        movw    send_tail, %bx
        cmpw    send_head, %bx
        je      send_done
        movb    send_ring(%bx), %al
        movw    serial_base, %dx
        outb    %al, %dx
        incw    %bx
        andw    $255, %bx
        movw    %bx, send_tail
        jmp     next
send_done:
        movw    serial_base, %dx
        incw    %dx                     # interrupt enable: receive only
        movb    $1, %al
        outb    %al, %dx
        jmp     next
done:
        movb    $0x20, %al              # end of interrupt
        outb    %al, $0x20
        popw    %ds
        popw    %dx
        popw    %bx
        popw    %ax
        iret

        .section .bss
        .globl serial_base, serial_head, serial_tail, serial_ring, send_head, send_tail, send_ring
serial_base:
        .word   0
serial_head:
        .word   0
serial_tail:
        .word   0
send_head:
        .word   0
send_tail:
        .word   0
serial_ring:
        .skip   256
send_ring:
        .skip   256
