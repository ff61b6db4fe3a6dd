// The input side of the console and its kit: the key poll, the clock, the
// byte strings and the numbers the sequence counts with.
#pragma once
#include <stdint.h>

#include "bytes.h"
#include "platform.h"

constexpr int16_t MAX_STRING_LENGTH = 32767;
constexpr uint8_t KEY_ESCAPE = 27;

// A string value in the program's own string storage. Copies are deep;
// assigning releases the previous contents.
class ByteString {
public:
    ByteString() : bytes_(nullptr), length_(0) {}
    ByteString(ByteView text);
    ByteString(const ByteString& other) : ByteString(ByteView(other)) {}
    ByteString(ByteString&& other) noexcept;
    ByteString& operator=(const ByteString& other);
    ByteString& operator=(ByteString&& other) noexcept;
    ~ByteString();

    operator ByteView() const { return ByteView{reinterpret_cast<const char*>(bytes_), length_}; }

    // A string of the given length with undefined contents, for the
    // operations below to fill in; resume_address locates a failure.
    static ByteString of_length(int32_t length, const void* resume_address);
    uint8_t* data() { return bytes_; }

private:
    uint8_t* bytes_;
    int16_t length_;
};

enum Order { BELOW = -1, EQUAL = 0, ABOVE = 1 };

ByteString char_string(int16_t code);
ByteString spaces(int16_t count);
ByteString concat(ByteView a, ByteView b);
int16_t text_length(ByteView text);
ByteString substring(ByteView text, int16_t start, int16_t count);
Order compare_strings(ByteView a, ByteView b);

// String storage: prepared once at start, with the bytes now in use.
void prepare_string_space();
int32_t string_space_used();
constexpr int32_t STRING_SPACE_BYTES = 16384;

float to_single(int16_t value);
int16_t round_to_int16(float value);
Order compare_numbers(double x, double y);

// The keyboard as the sequence sees it: "" when no key is waiting, one
// byte for a key with a character, 0 and the scan code for one without.
extern bool ENHANCED_KEYBOARD;
ByteString poll_key();
// The key entries that come out of poll_key as two bytes.
bool is_reported_scan_code(uint8_t scan);

// Seconds since local midnight, in steps of a hundredth.
float time_of_day();
float seconds_since_midnight(DosTime time);
