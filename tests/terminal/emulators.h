// Checks that libvterm and xterm.js show the same after the same output.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "pty_session.h"

inline void expect_same_screens(const ScreenState& a, const ScreenState& b, const std::string& what) {
    ASSERT_EQ(a.cells.size(), b.cells.size()) << what;
    EXPECT_EQ(a.cursor_row, b.cursor_row) << what;
    EXPECT_EQ(a.cursor_column, b.cursor_column) << what;
    for (size_t row = 0; row < a.cells.size(); ++row)
        for (size_t column = 0; column < a.cells[row].size(); ++column) {
            const ShownCell &x = a.cells[row][column], &y = b.cells[row][column];
            // A blank shows no foreground; the emulators differ in what
            // they keep of it after an erase.
            bool same_foreground = x.foreground == y.foreground || x.glyph == ' ';
            ASSERT_TRUE(x.glyph == y.glyph && same_foreground && x.background == y.background)
                << what << ": row " << row + 1 << ", column " << column + 1 << ": libvterm " << x.glyph << "/"
                << x.foreground << "/" << x.background << ", xterm.js " << y.glyph << "/" << y.foreground << "/"
                << y.background;
        }
}

// The same output replayed through libvterm and xterm.js shows the same.
inline void expect_emulators_agree(const std::string& output, int rows, int columns, const std::string& what) {
    ScreenState xterm;
    std::string why;
    ASSERT_TRUE(xterm_screen(output, rows, columns, &xterm, &why)) << why;
    expect_same_screens(libvterm_screen_of(output, rows, columns), xterm, what);
}

inline void expect_emulators_agree(const PtySession& s, const std::string& what) {
    expect_emulators_agree(s.output(), s.rows(), s.columns(), what);
}
