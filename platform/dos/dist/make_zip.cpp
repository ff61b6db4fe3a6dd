// Writes a ZIP archive of stored (uncompressed) files, every entry with
// the same fixed date and no extra fields, so that the same inputs always
// give the same bytes. Runs on the build machine.
//
// usage: make_zip OUT.ZIP [--crlf] FILE [[--crlf] FILE ...]
// --crlf turns the next file's line ends into CR LF and marks it as text. Entries are named by
// the files' base names.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 1 June 1996, 12:00:00, in the DOS date and time fields.
constexpr uint16_t DOS_TIME = 12 << 11;
constexpr uint16_t DOS_DATE = (1996 - 1980) << 9 | 6 << 5 | 1;

uint32_t crc32(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void put16(std::string& out, uint32_t value) {
    out += char(value & 0xFF);
    out += char(value >> 8 & 0xFF);
}

void put32(std::string& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

bool read_file(const char* path, std::string* data) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data->append(buffer, n);
    std::fclose(file);
    return true;
}

std::string with_crlf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// The header fields a local entry and its central record share.
void put_entry_fields(std::string& out, const std::string& data, uint32_t crc, const std::string& name) {
    put16(out, 10);  // version needed: 1.0, stored
    put16(out, 0);   // flags
    put16(out, 0);   // stored
    put16(out, DOS_TIME);
    put16(out, DOS_DATE);
    put32(out, crc);
    put32(out, uint32_t(data.size()));
    put32(out, uint32_t(data.size()));
    put16(out, uint16_t(name.size()));
    put16(out, 0);  // no extra field
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_zip OUT.ZIP [--crlf] FILE ...\n");
        return 2;
    }
    std::string archive, directory;
    uint16_t entries = 0;
    bool crlf = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--crlf") == 0) {
            crlf = true;
            continue;
        }
        std::string data;
        if (!read_file(argv[i], &data)) {
            std::fprintf(stderr, "make_zip: cannot read %s\n", argv[i]);
            return 1;
        }
        if (crlf) data = with_crlf(data);
        bool text = crlf;
        crlf = false;
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        uint32_t crc = crc32(data), offset = uint32_t(archive.size());
        put32(archive, 0x04034B50);
        put_entry_fields(archive, data, crc, name);
        archive += name + data;
        put32(directory, 0x02014B50);
        put16(directory, 10);  // made by: MS-DOS, 1.0
        put_entry_fields(directory, data, crc, name);
        put16(directory, 0);  // no comment
        put16(directory, 0);  // disk 0
        put16(directory, text ? 1 : 0);  // internal attributes: bit 0, a text file
        put32(directory, 0);  // external attributes
        put32(directory, offset);
        directory += name;
        ++entries;
    }
    uint32_t directory_offset = uint32_t(archive.size());
    archive += directory;
    put32(archive, 0x06054B50);
    put16(archive, 0);
    put16(archive, 0);
    put16(archive, entries);
    put16(archive, entries);
    put32(archive, uint32_t(directory.size()));
    put32(archive, directory_offset);
    put16(archive, 0);
    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr || std::fwrite(archive.data(), 1, archive.size(), out) != archive.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_zip: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
