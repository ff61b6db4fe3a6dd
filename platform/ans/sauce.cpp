#include "sauce.h"

namespace {

// A character field: the text cut or padded with blanks to its width.
void put_text(std::string& out, const std::string& text, size_t width, char pad = ' ') {
    std::string field = text.substr(0, width);
    field.resize(width, pad);
    out += field;
}

void put_number(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);  // little-endian
}

}  // namespace

std::string with_sauce(const std::string& art, const SauceFields& fields) {
    std::string out = art;
    out += END_OF_FILE;
    std::string record = "SAUCE00";
    put_text(record, fields.title, 35);
    put_text(record, fields.author, 20);
    put_text(record, fields.group, 20);
    put_text(record, fields.date, 8);
    put_number(record, art.size(), 4);
    put_number(record, 1, 1);  // character data
    put_number(record, 1, 1);  // ANSi
    put_number(record, fields.columns, 2);
    put_number(record, fields.lines, 2);
    put_number(record, 0, 2);
    put_number(record, 0, 2);
    put_number(record, 0, 1);  // no comment block
    put_number(record, 0, 1);  // blinking, not iCE colours; no spacing or aspect asked for
    put_text(record, fields.font, 22, '\0');
    return out + record;
}
