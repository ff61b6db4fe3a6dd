// A stand-in platform for counting the instructions of the DOS program's
// own code: the same sources, freestanding 32-bit x86 with the DOS build's
// soft float, the clock moving only at the PC timer's ticks (18.2 a
// second) and the ticks coming only in the idle, which returns once the
// reading gets to its target as TWAD.COM's does, Escape after POLLS key
// checks, the screen copied as TWAD.COM copies it into video memory.
// bench/frame_count.sh builds and counts it. (platform/sim cannot serve:
// it needs the hosted library, which this freestanding 32-bit build lacks.)
#include "console/platform.h"
namespace {
int32_t ticks = 12 * 65543;  // noon
int32_t hundredths() { return ticks * 1000 / 182; }
long polls = 0;
uint8_t video[4000];
}
extern "C" {
uint16_t platform_start() { return 0; }
void platform_take_screen() {}
void platform_show(const TextScreen& screen, uint32_t changed_rows) {
  for (; changed_rows != 0; changed_rows &= changed_rows - 1) {
    int row = __builtin_ctz(changed_rows);
    __builtin_memcpy(video + row * 160, screen.cells[row], 160);
  }
}
void platform_release_screen(const TextScreen&, const CursorPlace*) {}
bool platform_enhanced_keyboard() { return true; }
bool platform_take_key(KeyEntry* entry, bool) {
  if (++polls != POLLS) return false;
  *entry = KeyEntry{27, 1};
  return true;
}
int platform_read_input_byte() { return -1; }
DosTime platform_time_of_day() {
  return dos_time_of(hundredths());
}
void platform_idle(int32_t until) {
  while (hundredths_until(hundredths(), until) > 0) ++ticks;
}
bool platform_break_check() { return false; }
void platform_set_break_check(bool) {}
bool platform_redirected(int) { return false; }
void platform_place_report(const TextScreen&, CursorPlace) {}
void platform_put_char(uint8_t) {}
void platform_key_wait() {}
uint32_t platform_code_location(const void*) { return 0; }
[[noreturn]] void platform_exit(uint8_t status) {
  asm volatile("int $0x80" : : "a"(1), "b"(status));
  __builtin_unreachable();
}
}
#include "advert/advert.h"
#include "console/run.h"
extern "C" void _start() { start_run(run_advert); }
