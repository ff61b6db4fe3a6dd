// The SAUCE record that ends an ANSI art file: 128 bytes after the art and
// its end-of-file byte (0x1A), where boards stop showing the file. Pure.
#pragma once
#include <cstdint>
#include <string>

struct SauceFields {
    std::string title;   // at most 35 characters
    std::string author;  // at most 20
    std::string group;   // at most 20
    std::string date;    // CCYYMMDD
    uint16_t columns;
    uint16_t lines;
    std::string font;    // at most 22, as "IBM VGA"
};

constexpr char END_OF_FILE = 0x1A;

// The art, its end-of-file byte and its record: an ANSI (character data,
// ANSi file type) of art.size() bytes.
std::string with_sauce(const std::string& art, const SauceFields& fields);
