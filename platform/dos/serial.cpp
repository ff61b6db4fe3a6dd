#include "serial.h"

#include "bios.h"

extern "C" {
// serial_isr.S: the receive interrupt and its ring.
void serial_isr();
extern volatile uint16_t serial_base, serial_head, serial_tail, send_head, send_tail;
extern volatile uint8_t serial_ring[256], send_ring[256];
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
    bool carrier_seen = false;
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

bool carrier_of_uart() { return (in_byte(uint16_t(port.base + MODEM_STATUS)) & 0x80) != 0; }

// Interrupt 14h for the port: AX in, AX out.
inline uint16_t fossil_call(uint16_t ax, uint16_t bx = 0) {
    uint16_t dx = port.number;
    asm volatile("int $0x14" : "+a"(ax), "+b"(bx), "+d"(dx) : : "cx", "cc", "memory");
    return ax;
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
    serial_head = serial_tail = send_head = send_tail = 0;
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

bool serial_carrier() {
    if (!port.open) return false;
    bool on = port.fossil ? (fossil_call(0x0300) & 0x80) != 0 : carrier_of_uart();
    // A line that has never had it (a cable without carrier detect wired)
    // cannot tell a hang-up.
    if (on) port.carrier_seen = true;
    return on || !port.carrier_seen;
}

namespace {

// The send ring's bytes waiting for the transmitter.
uint16_t ring_queued() { return uint16_t((send_head - send_tail) & 255); }

// The UART's transmit interrupt on: it takes bytes from the send ring
// until the ring is empty (serial_isr.S turns it off then). Turned on
// while the transmitter is empty, the UART raises it at once.
void start_sending() {
    asm volatile("cli");
    out_byte(uint16_t(port.base + INTERRUPTS), 0x03);
    asm volatile("sti");
}

}  // namespace

bool serial_send(const char* bytes, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        if (port.fossil) {
            // The driver's own send waits for room in its buffer, as every
            // FOSSIL door has it wait.
            if (!serial_carrier()) return false;
            fossil_call(uint16_t(0x0100 | uint8_t(bytes[i])));
            continue;
        }
        // A full ring waits for the transmitter, an interrupt at a time:
        // the line takes the bytes at the port's own speed.
        while (ring_queued() == 255) {
            if (!serial_carrier()) return false;
            start_sending();
            asm volatile("sti\n\thlt");
        }
        send_ring[send_head] = uint8_t(bytes[i]);
        send_head = uint16_t((send_head + 1) & 255);
    }
    if (!port.fossil && count > 0) start_sending();
    return serial_carrier();
}

uint16_t serial_queued() {
    if (!port.open) return 0;
    if (port.fossil) return (fossil_call(0x0300) & 0x4000) ? 0 : 1;  // AH bit 6: its buffer empty
    return ring_queued();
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
    if (port.fossil) {
        if (serial_carrier()) fossil_call(0x0800);  // what is sent, sent
        fossil_call(0x0500);
        port.open = false;
        return;
    }
    // What is in the ring goes out first, while the caller is there and
    // the line takes it: a second without a byte taken is the end.
    uint32_t last_taken = timer_ticks();
    for (uint16_t tail = send_tail; serial_carrier();) {
        if (ring_queued() == 0 && (in_byte(uint16_t(port.base + LINE_STATUS)) & 0x40)) break;
        uint32_t now = timer_ticks();
        if (send_tail != tail) {
            tail = send_tail;
            last_taken = now;
        } else if (now - last_taken > 18 || now < last_taken) {
            break;
        }
        start_sending();
        asm volatile("sti\n\thlt");
    }
    port.open = false;
    asm volatile("cli");
    out_byte(uint16_t(port.base + INTERRUPTS), port.interrupts_found);
    out_byte(uint16_t(port.base + MODEM_CONTROL), port.modem_control_found);
    out_byte(PIC_MASK, uint8_t((in_byte(PIC_MASK) & ~(1 << port.irq)) | port.irq_masked_found));
    set_vector(uint8_t(8 + port.irq), port.vector_offset_found, port.vector_segment_found);
    asm volatile("sti");
}
