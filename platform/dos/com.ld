/* A .COM program: one 64 KiB segment, loaded at offset 0x100. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_BYTES = 4096;

SECTIONS {
    . = 0x100;
    .text : { KEEP(*(.text.start)) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    __bss_start = .;
    .bss (NOLOAD) : { *(.bss .bss.*) *(COMMON) }
    __bss_end = .;
    __memory_needed = __bss_end + STACK_BYTES + 15;
    ASSERT(__memory_needed <= 0x10000, "the program, its data and stack exceed 64 KiB")
    /* Nothing runs constructors before main: a static object that needs one
       would start zeroed, whatever its initializers say. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    ASSERT(SIZEOF(.init_array) == 0, "a static object needs a constructor run at start, which a .COM program never runs")
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors*) }
}
