// Byte strings: values of 0 to 32,767 code page 437 bytes in the program's
// own string storage, and the operations the marquee builds its text with.
#pragma once
#include <stdint.h>

#include "bytes.h"
#include "numbers.h"

constexpr int16_t MAX_STRING_LENGTH = 32767;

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
