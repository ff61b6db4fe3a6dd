// The one libvterm terminal the tests and the benchmark read the program's
// output with: UTF-8, its screen reset, its cells read back as glyphs and
// palette indices.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct VTerm;
struct VTermScreen;

struct ShownCell {
    uint32_t glyph;  // Unicode; an empty cell reads as a blank
    int foreground;  // palette index, -1 for the default colour, 1000 + 0xRRGGBB for RGB
    int background;
};

// A whole screen as an emulator shows it, with its cursor.
struct ScreenState {
    std::vector<std::vector<ShownCell>> cells;  // [row - 1][column - 1]
    int cursor_row = 0, cursor_column = 0;
};

class LibvtermReader {
public:
    LibvtermReader(int rows, int columns);
    ~LibvtermReader();
    LibvtermReader(const LibvtermReader&) = delete;
    LibvtermReader& operator=(const LibvtermReader&) = delete;

    void feed(const char* bytes, size_t size);
    void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }
    void resize(int rows, int columns);

    ShownCell cell(int row, int column) const;  // 1-based
    std::string row_text(int row) const;        // UTF-8, the picture's 80 columns
    int cursor_row() const;
    int cursor_column() const;
    bool cursor_visible() const { return cursor_visible_; }
    ScreenState screen() const;
    // What the terminal answers to what it was fed (the answer to the
    // position question, say), taken once.
    std::string take_answers();

private:
    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, columns_;
    bool cursor_visible_ = true;
    std::string answers_;
};

// What a fresh terminal of the given size shows after the output.
ScreenState libvterm_screen_of(const std::string& output, int rows, int columns);
