# Real-mode DOS: g++ emitting 16-bit code, linked into flat .COM files.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(TWAD_DOS ON)

# No coprocessor is needed: floating point becomes calls to integer code
# (platform/dos/soft_float/soft_float.cpp). Arguments travel in registers.
# Each function and datum in its own section, so that the link keeps only
# what a program calls: TWAD.COM takes the shared pieces it uses, not all
# of their files.
set(CMAKE_CXX_FLAGS_INIT
  "-m16 -march=i386 -mno-sse -mno-mmx -msoft-float -ffreestanding -fno-exceptions -fno-rtti \
-fno-pic -fno-pie -nostdlib -nostdinc++ -fno-asynchronous-unwind-tables -fno-stack-protector \
-fno-threadsafe-statics -fno-tree-loop-distribute-patterns -mregparm=3 -mpreferred-stack-boundary=2 \
-ffunction-sections -fdata-sections")
set(CMAKE_ASM_FLAGS_INIT "-m16")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m16 -nostdlib -static -no-pie -Wl,--build-id=none -Wl,--gc-sections")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")
