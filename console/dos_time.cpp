#include "clock.h"

// Splits a non-negative count into clock fields after dropping whole days: 8,640,150 leaves 150,
// which reads 0:00:01.50.
DosTime dos_time_of(int32_t hundredths) {
    hundredths %= HUNDREDTHS_PER_DAY;
    DosTime time;
    time.hundredths = static_cast<uint8_t>(hundredths % 100);
    time.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    time.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    time.hours = static_cast<uint8_t>(hundredths / 360000);
    return time;
}
