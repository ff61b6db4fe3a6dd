// The board's name in block letters: "Thistle" above, "wickharbor" below.
// In the drawings below a 2 stands for 0xFD, the superscript two.
#include "texts.h"

namespace {

// Holds one row's bytes without a terminating NUL: an 80-column drawing fills the array, so length
// alone says where the row ends.
struct ArtRow {
    char bytes[80];
    int16_t length;
};

// Runs at compile time for the tables below: "2$b" becomes the bytes FD 24 62 with length 3. A
// drawing longer than 80 would write past bytes, which a constant expression may not do, so it
// fails to compile.
constexpr ArtRow art(const char* drawing) {
    ArtRow row{};
    int16_t n = 0;
    for (; drawing[n] != '\0'; ++n) row.bytes[n] = drawing[n] == '2' ? '\xFD' : drawing[n];
    row.length = n;
    return row;
}

// The leading spaces place the word and are printed with it: 15 of them and 51 columns of drawing
// make the first row 66 long.
constexpr ArtRow ART_A[BANNER_ROWS] = {
    art("               $$$$$$$$ $$$      a$a .d$22$b.   a$a   a$a .d$22$b."),
    art("               22$$$222 $$$          $$$  `2'   $$$   $$$ $$$  $$$"),
    art("                 $$$    $$$22$b. a$a `$$b.    aa$$$aa $$$ $$$  $$$"),
    art("                 $$$    $$$  $$$ $$$   `2$$b.   $$$   $$$ $$$  $$$"),
    art("                 $$$    $$$  $$$ $$$      $$$   $$$   $$$ $$$%%$$$"),
    art("                 $$$    $$$  $$$ $$$ .,   $$$   $$$   $$$ $$$22222"),
    art("                 $$$    $$$  $$$ $$$ $$$  $$$   $$$ . $$$ $$$  .d$"),
    art("                 $$$    $$$  $$$ 2$2 `2$%%$2'   `2$$' 2$2 `2$%%$2'"),
};

constexpr ArtRow ART_B[BANNER_ROWS] = {
    art("$$$  $$$ a$a .d$22$b. $$$      $$$      .d$22$b. $$$2$b $$$      .d$22$b. $$$2$b"),
    art("$$$  $$$     $$$  $$$ $$$      $$$      `2'  $$$ $$$ $$ $$$      $$$  $$$ $$$ $$"),
    art("$$$  $$$ a$a $$$      $$$  .d$ $$$22$b.      $$$ $$$ $$ $$$22$b. $$$  $$$ $$$ $$"),
    art("$$$  $$$ $$$ $$$      $$$.d$2' $$$  $$$ .d$%%$$$ $$$d$' $$$  $$$ $$$  $$$ $$$d$'"),
    art("$$$db$$$ $$$ $$$      $$$$$b.  $$$  $$$ $$$  $$$ $$$`$b $$$  $$$ $$$  $$$ $$$`$b"),
    art("$$$$$$$$ $$$ $$$      $$$`2$b. $$$  $$$ $$$  $$$ $$$ $$ $$$  $$$ $$$  $$$ $$$ $$"),
    art("$$$'`$$$ $$$ $$$  $$$ $$$  $$$ $$$  $$$ $$$  $$$ $$$ $$ $$$  $$$ $$$  $$$ $$$ $$"),
    art("$$'  `$$ 2$2 `2$%%$2' $$$  $$$ $$$  $$$ `2$%%$$$ $$$ $$ $$$%%$2' `2$%%$2' $$$ $$"),
};

constexpr ByteView row_of(const ArtRow& row) { return ByteView{row.bytes, row.length}; }

}  // namespace

// The extern declaration in texts.h gives this const array external linkage; without it the array
// would be private to banner.cpp and title.cpp would not link.
const ByteView BANNER_A[BANNER_ROWS] = {
    row_of(ART_A[0]), row_of(ART_A[1]), row_of(ART_A[2]), row_of(ART_A[3]),
    row_of(ART_A[4]), row_of(ART_A[5]), row_of(ART_A[6]), row_of(ART_A[7]),
};
const ByteView BANNER_B[BANNER_ROWS] = {
    row_of(ART_B[0]), row_of(ART_B[1]), row_of(ART_B[2]), row_of(ART_B[3]),
    row_of(ART_B[4]), row_of(ART_B[5]), row_of(ART_B[6]), row_of(ART_B[7]),
};
