#!/bin/sh
# Instructions a marquee frame of the DOS program's own code: the sources
# built freestanding for 32-bit x86 with the DOS build's soft float (g++ -m16
# is the same code with operand-size prefixes), run under callgrind with
# Escape after 200 and after 1,200 key checks; the marquee checks once a
# frame, so the difference over 1,000 is a frame's count.
# usage: bench/frame_count.sh   (from the project's root; g++, valgrind)
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags="-m32 -msoft-float -mno-sse -Os -fno-exceptions -fno-rtti -std=c++17 -ffreestanding -fno-pic -fno-stack-protector -I. -Iplatform/dos/soft_float"
for source in console/*.cpp advert/*.cpp platform/dos/soft_float/soft_float.cpp platform/dos/soft_float_calls.cpp platform/dos/runtime.cpp; do
    g++ $flags -c "$source" -o "$work/$(echo "$source" | tr / _).o"
done
count() {
    g++ $flags -DPOLLS="$1" -c bench/frame_count_platform.cpp -o "$work/platform.obj"
    g++ -m32 -nostdlib -static "$work"/*.o "$work/platform.obj" -o "$work/run"
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$work/run" 2>&1 | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
short=$(count 200)
long=$(count 1200)
echo "a marquee frame: $(( (long - short) / 1000 )) instructions (32-bit x86, the DOS build's soft float)"
