// Where a report's caller is, on Windows: its offset in the program's
// image, the same on every run whatever address the image was loaded at.
#include <windows.h>

#include "../../console/platform.h"

uint32_t platform_code_location(const void* resume_address) {
    if (resume_address == nullptr) return 0;
    uintptr_t base = reinterpret_cast<uintptr_t>(GetModuleHandleW(nullptr));
    return uint32_t(reinterpret_cast<uintptr_t>(resume_address) - base);
}
