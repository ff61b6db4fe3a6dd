// Where a failing operation's caller resumes, as an offset into the
// program's image, so that a report names the same place on every run.
#include <dlfcn.h>

#include <cstdint>

#include "../../console/platform.h"

uint32_t platform_code_location(const void* resume_address) {
    Dl_info image;
    uintptr_t address = reinterpret_cast<uintptr_t>(resume_address);
    if (resume_address == nullptr) return 0;
    if (dladdr(resume_address, &image) != 0 && image.dli_fbase != nullptr)
        address -= reinterpret_cast<uintptr_t>(image.dli_fbase);
    return static_cast<uint32_t>(address);
}
