/*
 * Reads the expected screens from text files in the TWAD_FIXTURES directory and throws
 * runtime_error where a check on their shape fails. Every loader takes its lines from lines_of and
 * turns them into cells, frames or colours. Each result is kept in a function-local static, so a
 * file is read at the first call and later calls return a reference to the same object; a load
 * that throws is tried again at the next call. ansi_colour goes through the palette, so it too can
 * read a file and throw.
 */
#include "fixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(std::string(TWAD_FIXTURES) + "/" + name);
    if (!in) throw std::runtime_error("no fixture " + name);
    std::vector<std::string> lines;
    // Empty lines stay and count as rows; only those starting with '#' go. A glyph row may still
    // begin with '#', since its bar comes first.
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '#') lines.push_back(line);
    return lines;
}

// The fixture's own legend: the two glyphs beyond ASCII.
struct Glyph {
    unsigned char cp437;
    size_t utf8_length;
    unsigned unicode;
};
const std::map<std::string, Glyph> NON_ASCII = {
    {"\xC2\xB2", {0xFD, 2, 0xB2}},        // ² superscript two
    {"\xE2\x94\x80", {0xC4, 3, 0x2500}},  // ─ light horizontal line
};

TitleFixture load_title() {
    std::vector<std::string> lines = lines_of("title.txt");
    // A heading and 25 rows, twice, make 52 lines: glyph rows at 1 to 25, colour rows at 27 to 51.
    if (lines.size() != 52 || lines[0] != "glyphs" || lines[26] != "colours")
        throw std::runtime_error("title.txt: not 25 glyph rows and 25 colour rows");
    TitleFixture title{};
    for (int row = 0; row < 25; ++row) {
        const std::string& line = lines[size_t(1 + row)];
        if (line.size() < 2 || line.front() != '|' || line.back() != '|')
            throw std::runtime_error("title.txt: glyph row " + std::to_string(row + 1) + " not between bars");
        std::string utf8 = line.substr(1, line.size() - 2), bytes;
        for (size_t at = 0; at < utf8.size();) {
            if (bytes.size() == 80) throw std::runtime_error("title.txt: a row over 80 columns");
            // The column is the number of code page bytes so far, not the UTF-8 position: after a
            // single ─, at is 3 but the column is 1.
            unsigned& unicode = title.unicode[row][bytes.size()];
            // Without the cast, a signed char such as 0xE2 would be negative and pass for ASCII.
            if (static_cast<unsigned char>(utf8[at]) < 0x80) {
                unicode = static_cast<unsigned char>(utf8[at]);
                bytes += utf8[at++];
                continue;
            }
            bool known = false;
            for (const auto& [text, glyph] : NON_ASCII)
                if (utf8.compare(at, glyph.utf8_length, text) == 0) {
                    unicode = glyph.unicode;
                    bytes += char(glyph.cp437);
                    at += glyph.utf8_length;
                    known = true;
                }
            if (!known) throw std::runtime_error("title.txt: a glyph outside the legend");
        }
        for (size_t column = bytes.size(); column < 80; ++column) title.unicode[row][column] = ' ';
        // Blanks are counted by columns: 78 letters and one ─ are 81 UTF-8 bytes but 79 columns,
        // so one blank is added.
        title.utf8[row] = utf8 + std::string(80 - bytes.size(), ' ');
        title.glyphs[row] = bytes + std::string(80 - bytes.size(), ' ');
        const std::string& colours = lines[size_t(27 + row)];
        if (colours.size() != 80 || colours.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
            throw std::runtime_error("title.txt: a colour row not 80 cells");
        for (int column = 0; column < 80; ++column)
            title.colours[row][column] = int(std::strtol(colours.substr(size_t(column), 1).c_str(), nullptr, 16));
    }
    return title;
}

std::vector<FadeFrame> load_closing() {
    std::vector<FadeFrame> frames;
    for (const std::string& line : lines_of("closing.txt")) {
        std::istringstream in(line);
        FadeFrame frame{};
        in >> frame.row >> frame.column >> frame.colour >> std::ws;
        // Takes the rest of the line, inner blanks included; std::ws has already skipped those
        // before the text.
        std::getline(in, frame.text);
        if (!in.eof() && in.fail()) throw std::runtime_error("closing.txt: " + line);
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

const std::string& marquee_fixture() {
    static const std::string message = [] {
        std::vector<std::string> lines = lines_of("marquee.txt");
        if (lines.size() != 1 || lines[0].size() < 2 || lines[0].front() != '|' || lines[0].back() != '|')
            throw std::runtime_error("marquee.txt: not one line between bars");
        return lines[0].substr(1, lines[0].size() - 2);
    }();
    return message;
}

const TitleFixture& title_fixture() {
    static const TitleFixture title = load_title();
    return title;
}

const std::vector<FadeFrame>& closing_fixture() {
    static const std::vector<FadeFrame> frames = load_closing();
    return frames;
}

const std::vector<PaletteColour>& palette_fixture() {
    static const std::vector<PaletteColour> colours = [] {
        std::vector<PaletteColour> read;
        for (const std::string& line : lines_of("palette.txt")) {
            std::istringstream in(line);
            int number = -1;
            std::string rgb;
            PaletteColour colour{};
            in >> number >> rgb >> colour.ansi;
            // Numbers must run from 0 without gaps, so that a colour's index in the vector is its
            // PC number.
            if (in.fail() || number != int(read.size()) || rgb.size() != 6) throw std::runtime_error("palette.txt: " + line);
            colour.rgb = int(std::strtol(rgb.c_str(), nullptr, 16));
            read.push_back(colour);
        }
        if (read.size() != 16) throw std::runtime_error("palette.txt: not sixteen colours");
        return read;
    }();
    return colours;
}

// The mask keeps the index within the sixteen entries: 25 gives 9, the same colour as 9 itself.
int ansi_colour(int pc_colour) { return palette_fixture()[size_t(pc_colour & 15)].ansi; }

// Needs a column of at least 1 and a text that ends by column 80, or the unsigned counts wrap.
// Column 10 with 5 characters gives 9 blanks, the text and 66 blanks.
std::string padded_row(const FadeFrame& frame) {
    std::string row = std::string(size_t(frame.column - 1), ' ') + frame.text;
    return row + std::string(80 - row.size(), ' ');
}
