#include "../console/screen.h"
#include "advert.h"
#include "texts.h"

// Every row is reached through line ends from the home position; the
// 80-column rows rely on a line end after column 80 moving down just once.
void draw_title_screen() {
    const ByteView nothing = view("");
    clear_screen();
    set_foreground(8);
    print_line(nothing);
    print_line(nothing);
    set_foreground(9);
    for (const ByteView& row : BANNER_A) print_line(row);
    print_line(nothing);
    for (const ByteView& row : BANNER_B) print_line(row);
    set_foreground(8);
    print_line(RULE_LINE);
    print_line(nothing);
    print_line(RULE_LINE);
    set_foreground(15);
}
