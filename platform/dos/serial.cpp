#include "serial.h"

#include "bios.h"

extern "C" {
// serial_isr.S: the receive interrupt and its ring.
void serial_isr();
extern volatile uint16_t serial_base, serial_head, serial_tail;
extern volatile uint8_t serial_ring[256];
}

namespace {

constexpr uint16_t BIOS_DATA = 0x40;
constexpr uint16_t PIC_MASK = 0x21;
// The UART's registers, from its base.
constexpr uint16_t DATA = 0, INTERRUPTS = 1, MODEM_CONTROL = 4, LINE_STATUS = 5, MODEM_STATUS = 6;
constexpr uint16_t INTERRUPT_ID = 2;

struct Port {
    bool open = false;
    bool fossil = false;
    uint16_t number = 0;  // 0 for COM1, as interrupt 14h counts
    uint16_t base = 0;
    uint8_t irq = 0;
    uint8_t interrupts_found = 0, modem_control_found = 0, irq_masked_found = 0;
    uint16_t vector_offset_found = 0, vector_segment_found = 0;
};

Port port;

inline uint8_t in_byte(uint16_t address) {
    uint8_t value;
    asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(address));
    return value;
}

inline void out_byte(uint16_t address, uint8_t value) { asm volatile("outb %0, %w1" : : "a"(value), "Nd"(address)); }

// Interrupt 14h for the port: AX in, AX out.
inline uint16_t fossil_call(uint16_t ax, uint16_t bx = 0) {
    uint16_t dx = port.number;
    asm volatile("int $0x14" : "+a"(ax), "+b"(bx), "+d"(dx) : : "cx", "cc", "memory");
    return ax;
}

// The interrupt vector's handler, and setting it (interrupt 21h, 35h and 25h).
void get_vector(uint8_t vector, uint16_t* offset, uint16_t* segment) {
    uint16_t ax = uint16_t(0x3500 | vector), bx = 0, es = 0;
    asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w2\n\tpopw %%es" : "+a"(ax), "+b"(bx), "=r"(es) : : "cc");
    *offset = bx;
    *segment = es;
}

void set_vector(uint8_t vector, uint16_t offset, uint16_t segment) {
    uint16_t ax = uint16_t(0x2500 | vector);
    asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds" : "+a"(ax) : "d"(offset), "r"(segment) : "cc");
}

}  // namespace

bool serial_open(int number) {
    if (number < 1 || number > 4) return false;
    port = Port{};
    port.number = uint16_t(number - 1);
    if (fossil_call(0x0400) == 0x1954) {
        port.fossil = true;
        port.open = true;
        return true;
    }
    port.base = peek_word(BIOS_DATA, uint16_t(port.number * 2));
    if (port.base == 0) return false;
    port.irq = (number % 2 == 1) ? 4 : 3;  // COM1 and COM3 on IRQ 4, COM2 and COM4 on IRQ 3
    serial_base = port.base;
    serial_head = serial_tail = 0;
    port.interrupts_found = in_byte(uint16_t(port.base + INTERRUPTS));
    port.modem_control_found = in_byte(uint16_t(port.base + MODEM_CONTROL));
    port.irq_masked_found = uint8_t(in_byte(PIC_MASK) & (1 << port.irq));
    get_vector(uint8_t(8 + port.irq), &port.vector_offset_found, &port.vector_segment_found);
    asm volatile("cli");
    set_vector(uint8_t(8 + port.irq), uint16_t(reinterpret_cast<uintptr_t>(&serial_isr)), code_segment());
    // Whatever was pending is read away, then received data interrupts,
    // with OUT2 letting them through; DTR and RTS stay as they were.
    while (in_byte(uint16_t(port.base + LINE_STATUS)) & 1) in_byte(uint16_t(port.base + DATA));
    in_byte(uint16_t(port.base + INTERRUPT_ID));
    in_byte(uint16_t(port.base + MODEM_STATUS));
    out_byte(uint16_t(port.base + MODEM_CONTROL), uint8_t(port.modem_control_found | 0x08));
    out_byte(uint16_t(port.base + INTERRUPTS), 0x01);
    out_byte(PIC_MASK, uint8_t(in_byte(PIC_MASK) & ~(1 << port.irq)));
    asm volatile("sti");
    port.open = true;
    return true;
}

bool serial_is_open() { return port.open; }

bool serial_carrier() {
    if (!port.open) return false;
    if (port.fossil) return (fossil_call(0x0300) & 0x80) != 0;
    return (in_byte(uint16_t(port.base + MODEM_STATUS)) & 0x80) != 0;
}

bool serial_send(const char* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (port.fossil) {
            // Room in the driver's buffer (status AH bit 5), or the carrier gone.
            for (;;) {
                uint16_t status = fossil_call(0x0300);
                if (!(status & 0x80)) return false;
                if (status & 0x2000) break;
            }
            fossil_call(uint16_t(0x0100 | uint8_t(bytes[i])));
        } else {
            // The transmitter's holding register empty: the line has taken
            // the last byte at the port's own speed.
            while (!(in_byte(uint16_t(port.base + LINE_STATUS)) & 0x20))
                if (!(in_byte(uint16_t(port.base + MODEM_STATUS)) & 0x80)) return false;
            out_byte(uint16_t(port.base + DATA), uint8_t(bytes[i]));
        }
    }
    return true;
}

int serial_receive() {
    if (!port.open) return -1;
    if (port.fossil) {
        if (!(fossil_call(0x0300) & 0x0100)) return -1;
        return fossil_call(0x0200) & 0xFF;
    }
    if (serial_tail == serial_head) return -1;
    uint8_t byte = serial_ring[serial_tail];
    serial_tail = uint16_t((serial_tail + 1) & 255);
    return byte;
}

void serial_close() {
    if (!port.open) return;
    port.open = false;
    if (port.fossil) {
        fossil_call(0x0500);
        return;
    }
    asm volatile("cli");
    out_byte(uint16_t(port.base + INTERRUPTS), port.interrupts_found);
    out_byte(uint16_t(port.base + MODEM_CONTROL), port.modem_control_found);
    out_byte(PIC_MASK, uint8_t((in_byte(PIC_MASK) & ~(1 << port.irq)) | port.irq_masked_found));
    set_vector(uint8_t(8 + port.irq), port.vector_offset_found, port.vector_segment_found);
    asm volatile("sti");
}
