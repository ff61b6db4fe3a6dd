/*
 * Builds strings whose bytes live in the program's string storage, and compares them. Each
 * operation that makes a string gets its block through of_length, which ends the run with a report
 * when the length is out of range or storage runs short, so callers need no failure test. A
 * non-empty string owns one block, handed on by moves and given back on assignment or destruction;
 * an empty one holds a null pointer.
 */
#include "byte_string.h"
#include "run.h"
#include "string_space.h"

namespace {

void copy_bytes(uint8_t* to, const char* from, int16_t count) {
    if (count > 0) __builtin_memcpy(to, from, size_t(count));
}

}  // namespace

ByteString ByteString::of_length(int32_t length, const void* resume_address) {
    if (length < 0 || length > MAX_STRING_LENGTH) fail_run(ILLEGAL_FUNCTION_CALL, resume_address);
    ByteString result;
    if (length == 0) return result;
    result.bytes_ = take_string_space(length);
    if (result.bytes_ == nullptr) fail_run(OUT_OF_STRING_SPACE, resume_address);
    result.length_ = static_cast<int16_t>(length);
    return result;
}

ByteString::ByteString(ByteView text) : ByteString(of_length(text.length, CALLER_ADDRESS())) {
    copy_bytes(bytes_, text.bytes, length_);
}

ByteString::ByteString(ByteString&& other) noexcept : bytes_(other.bytes_), length_(other.length_) {
    // The source must end up empty, or its destructor would give back the block this string now
    // owns.
    other.bytes_ = nullptr;
    other.length_ = 0;
}

ByteString& ByteString::operator=(const ByteString& other) {
    // The copy is complete before the old block is given back, so for a moment both take up
    // storage.
    if (this != &other) *this = ByteString(other);
    return *this;
}

ByteString& ByteString::operator=(ByteString&& other) noexcept {
    if (this != &other) {
        if (bytes_ != nullptr) give_back_string_space(bytes_);
        bytes_ = other.bytes_;
        length_ = other.length_;
        other.bytes_ = nullptr;
        other.length_ = 0;
    }
    return *this;
}

ByteString::~ByteString() {
    if (bytes_ != nullptr) give_back_string_space(bytes_);
}

ByteString char_string(int16_t code) {
    if (code < 0 || code > 255) fail_run(ILLEGAL_FUNCTION_CALL, CALLER_ADDRESS());
    ByteString result = ByteString::of_length(1, CALLER_ADDRESS());
    result.data()[0] = static_cast<uint8_t>(code);
    return result;
}

ByteString spaces(int16_t count) {
    ByteString result = ByteString::of_length(count, CALLER_ADDRESS());
    for (int16_t i = 0; i < count; ++i) result.data()[i] = ' ';
    return result;
}

ByteString concat(ByteView a, ByteView b) {
    // Adding in 32 bits keeps the sum from wrapping: 20,000 + 20,000 reaches of_length as 40,000
    // and is refused.
    ByteString result = ByteString::of_length(int32_t(a.length) + b.length, CALLER_ADDRESS());
    copy_bytes(result.data(), a.bytes, a.length);
    copy_bytes(result.data() + a.length, b.bytes, b.length);
    return result;
}

int16_t text_length(ByteView text) { return text.length; }

ByteString substring(ByteView text, int16_t start, int16_t count) {
    if (start < 1 || count < 0) fail_run(ILLEGAL_FUNCTION_CALL, CALLER_ADDRESS());
    // With 5 bytes of text, start 4 and count 9, 2 are available and 2 taken; start 6 gives an
    // empty string.
    int16_t available = start > text.length ? 0 : static_cast<int16_t>(text.length - start + 1);
    int16_t taken = count < available ? count : available;
    ByteString result = ByteString::of_length(taken, CALLER_ADDRESS());
    copy_bytes(result.data(), text.bytes + start - 1, taken);
    return result;
}

Order compare_strings(ByteView a, ByteView b) {
    int16_t shorter = a.length < b.length ? a.length : b.length;
    for (int16_t i = 0; i < shorter; ++i) {
        if (a.at(i) != b.at(i)) return a.at(i) < b.at(i) ? BELOW : ABOVE;
    }
    // All shared positions match here, so a proper prefix sorts below the longer string.
    if (a.length == b.length) return EQUAL;
    return a.length < b.length ? BELOW : ABOVE;
}
