#include "clock.h"

DosTime dos_time_of(int32_t hundredths) {
    hundredths %= HUNDREDTHS_PER_DAY;
    DosTime time;
    time.hundredths = static_cast<uint8_t>(hundredths % 100);
    time.seconds = static_cast<uint8_t>(hundredths / 100 % 60);
    time.minutes = static_cast<uint8_t>(hundredths / 6000 % 60);
    time.hours = static_cast<uint8_t>(hundredths / 360000);
    return time;
}

namespace {

double reading_of(int32_t hundredths) {
    if (hundredths >= HUNDREDTHS_PER_DAY) return SECONDS_PER_DAY + seconds_of_hundredths(hundredths - HUNDREDTHS_PER_DAY);
    return seconds_of_hundredths(hundredths);
}

}  // namespace

int32_t first_hundredth_reaching(double seconds) {
    if (!(seconds > 0.0)) return 0;
    if (seconds >= 2 * SECONDS_PER_DAY) return 2 * HUNDREDTHS_PER_DAY;
    // Readings never fall as the count grows: start near the answer and
    // step to it.
    int32_t hundredths = static_cast<int32_t>(seconds * 100.0);
    while (hundredths > 0 && reading_of(hundredths - 1) >= seconds) --hundredths;
    while (reading_of(hundredths) < seconds) ++hundredths;
    return hundredths;
}
