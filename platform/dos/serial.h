// A caller on a serial port: through the FOSSIL driver where one is loaded
// (interrupt 14h answers 1954h), otherwise the port's UART itself, its
// received bytes taken and its sends given to it by an interrupt handler,
// at the port's own pace. The port's speed, its line settings and DTR are left as the board
// set them; what the program changes (the UART's interrupts, the
// interrupt controller's mask, the vector) goes back at the end.
#pragma once
#include <stdint.h>

// Opens COM1 to COM4 (`port` 1 to 4); false where the BIOS knows no such port.
bool serial_open(int port);
// Puts the bytes on their way, waiting only while the port has no room;
// false once the carrier is gone (the rest is not sent).
bool serial_send(const char* bytes, uint16_t count);
// Whether bytes sent are still on their way out of the port (0: none).
uint16_t serial_queued();
// The next byte the caller sent, or -1 when none is waiting.
int serial_receive();
// Whether the caller is still there: the modem's carrier detect, once
// the line has shown one.
bool serial_carrier();
// What is on its way sent (while the caller is there and the line takes
// it), then everything as found. Again is nothing.
void serial_close();
