// Run start, normal end and the single failure path.
#pragma once
#include <stdint.h>

#include "platform.h"  // the start-up failures

typedef uint16_t FailureCode;

constexpr FailureCode ILLEGAL_FUNCTION_CALL = 5;
constexpr FailureCode OUT_OF_STRING_SPACE = 14;
constexpr FailureCode FIRST_STARTUP_FAILURE = 0x9800;

// The short name shown in run-failure reports: four letters, four blanks.
constexpr char MODULE_NAME[] = "TWAD    ";

// What a run runs once the start-up steps are done; the program ends when
// it returns, if it has not ended already.
typedef void (*Sequence)();

[[noreturn]] void start_run(Sequence sequence);
[[noreturn]] void end_run();
// resume_address: where the caller of the failing operation resumes; it
// locates a run failure in the report.
[[noreturn]] void fail_run(FailureCode code, const void* resume_address = nullptr);

// The address a failing operation's caller resumes at. WebAssembly has no
// return addresses to give.
#if defined(__EMSCRIPTEN__)
#define CALLER_ADDRESS() nullptr
#else
#define CALLER_ADDRESS() __builtin_return_address(0)
#endif
