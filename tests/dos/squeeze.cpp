// SQUEEZE [PARAGRAPHS]: runs TWAD.COM in a memory block of the paragraphs
// given in hexadecimal (by default 900: 36 KiB, room to load TWAD.COM but
// less than its data and stack need), by holding all but that much of the
// free memory while DOS loads it; errorlevel 5 when DOS cannot load it.
// The block is filled with non-zero bytes first, so that a program that
// reads storage it never set finds no zeros there.
#include "../../platform/dos/bios.h"

namespace {

constexpr uint16_t LEFT_FOR_TWAD = 0x900;  // paragraphs: 36 KiB
constexpr uint16_t KEPT = 0x200;           // this program's own paragraphs: 8 KiB

struct ExecBlock {
    uint16_t environment;
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
};

const char PROGRAM[] = "TWAD.COM";
const char TAIL[] = "\x00\r";
ExecBlock exec_block;

uint16_t address_of(const void* p) { return uint16_t(reinterpret_cast<uintptr_t>(p)); }

// The paragraphs named on the command line, or 36 KiB's.
uint16_t left_for_twad() {
    volatile uintptr_t psp_tail = 0x81;  // the command tail's text
    const volatile char* tail = reinterpret_cast<const volatile char*>(psp_tail);
    uint16_t paragraphs = 0;
    bool any = false;
    for (int i = 0; i < 127 && tail[i] != '\r'; ++i) {
        char c = tail[i];
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) continue;
        paragraphs = uint16_t(paragraphs << 4 | digit);
        any = true;
    }
    return any ? paragraphs : LEFT_FOR_TWAD;
}

// Fills the free block DOS will load the program into, then frees it.
void fill_what_is_left() {
    Registers largest = dos_call(0x4800, 0xFFFF);
    Registers block = dos_call(0x4800, largest.bx);
    if (block.carry) dos_exit(4);
    uint32_t di = 0, count = uint32_t(largest.bx) * 16;
    asm volatile("pushw %%es\n\tmov %w2, %%es\n\trep stosb\n\tpopw %%es"
                 : "+D"(di), "+c"(count)
                 : "r"(block.ax), "a"(0xA5)
                 : "memory");
    uint16_t free_block = 0x4900;
    asm volatile("pushw %%es\n\tmov %w1, %%es\n\tint $0x21\n\tpopw %%es" : "+a"(free_block) : "r"(block.ax) : "cc", "memory");
}

[[noreturn]] void squeeze() {
    uint16_t segment = code_segment();
    if (dos_call(0x4A00, KEPT).carry) dos_exit(2);  // ES is this program's PSP
    Registers largest = dos_call(0x4800, 0xFFFF);
    uint16_t holder_size = uint16_t(largest.bx - left_for_twad());
    Registers holder = dos_call(0x4800, holder_size);
    if (holder.carry) dos_exit(3);
    fill_what_is_left();
    exec_block = ExecBlock{0, address_of(TAIL), segment, 0x5C, segment, 0x6C, segment};
    uint16_t ax = 0x4B00, bx = address_of(&exec_block), dx = address_of(PROGRAM);
    bool failed;
    asm volatile("push %%bp\n\tpushw %%ds\n\tpushw %%es\n\tint $0x21\n\tpopw %%es\n\tpopw %%ds\n\tpop %%bp"
                 : "+a"(ax), "+b"(bx), "+d"(dx), "=@ccc"(failed)
                 :
                 : "cx", "si", "di", "memory");
    uint16_t free_block = 0x4900;
    asm volatile("pushw %%es\n\tmov %w1, %%es\n\tint $0x21\n\tpopw %%es"
                 : "+a"(free_block)
                 : "r"(holder.ax)
                 : "cc", "memory");
    // TWAD.COM's own exit status, passed on; 5 when DOS could not load it.
    dos_exit(failed ? 5 : uint8_t(dos_call(0x4D00).ax));
}

uint8_t stack[1024];

}  // namespace

// The stack DOS set up sits at the top of the segment, in the memory given
// back above; move it into the memory kept first.
extern "C" [[noreturn]] void dos_entry() {
    asm volatile("movl %0, %%esp" : : "r"(uint32_t(address_of(stack + sizeof stack))));
    squeeze();
}
