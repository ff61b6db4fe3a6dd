// The advertisement's fixed texts, colours and timing.
#pragma once
#include <stdint.h>

#include "../console/bytes.h"

// Macros rather than constants, because the compiler joins only adjacent string literals: the
// messages below are built from these names at compile time.
#define BOARD_NAME_TEXT "Thistlewickharbor"
#define BOARD_PHONE_TEXT "207.555.0147"  // 555-01xx numbers are kept for fiction
#define SYSOP_NAME_TEXT "Ada Quillfen"
#define PUBLISHER_NAME_TEXT "Drelmo"
#define AUTHOR_HANDLE_TEXT "Quillrat"
#define GROUP_TAG_TEXT "TideWyrm"

constexpr int16_t MARQUEE_ROW = 21;
constexpr float FRAME_PERIOD = 0.1f;  // the single 0x3DCCCCCD

inline constexpr ByteView BOARD_NAME = view(BOARD_NAME_TEXT);
inline constexpr ByteView BOARD_PHONE = view(BOARD_PHONE_TEXT);
inline constexpr ByteView SYSOP_NAME = view(SYSOP_NAME_TEXT);
inline constexpr ByteView PUBLISHER_NAME = view(PUBLISHER_NAME_TEXT);

// 204 bytes here and 31 in MARQUEE_TAIL, with 80 blank columns to cross, make a pass of 315
// frames; each byte added costs one more.
inline constexpr ByteView MARQUEE_MESSAGE = view(
    "This file was downloaded from the " BOARD_NAME_TEXT " BBS -- " BOARD_PHONE_TEXT
    " -- Sysop: " SYSOP_NAME_TEXT " -- Multiple shareware/freeware CD-ROMs online -- Official "
    PUBLISHER_NAME_TEXT " File Distribution Site -- Internet Access --");
inline constexpr ByteView MARQUEE_TAIL = view("  Give us a call sometime --   ");

inline constexpr FixedText<80> RULE_LINE_BYTES = repeated<80>('\xC4');
inline constexpr ByteView RULE_LINE = RULE_LINE_BYTES.text();
inline constexpr FixedText<80> BLANK_ROW_BYTES = repeated<80>(' ');
inline constexpr ByteView BLANK_ROW = BLANK_ROW_BYTES.text();

// fade_line starts at column 1, so the indent is part of the text; a name of another length needs
// its spaces adjusted by hand to stay centred.
inline constexpr ByteView NAME_LINE =
    view("                              The " BOARD_NAME_TEXT " BBS");
inline constexpr ByteView PHONE_LINE = view("                                   " BOARD_PHONE_TEXT);
inline constexpr ByteView CALL_LINE = view("                                     Call Now!");
inline constexpr ByteView CREDIT_LINE_1 =
    view("artwork & coding by " AUTHOR_HANDLE_TEXT " [" GROUP_TAG_TEXT "]");
inline constexpr ByteView CREDIT_LINE_2 = view("Copyright (c) 1996 No Rights Reserved");

// The final 0 makes the line black. Nothing blanks the row before the shorter PHONE_LINE follows
// NAME_LINE, so the columns it does not cover rely on that.
inline constexpr int16_t FADE_CYCLE[] = {8, 7, 15, 7, 8, 0};
inline constexpr int16_t CALL_FADE_CYCLE[] = {0, 7, 15, 7, 8, 0};
// Ends on 15 instead of 0, so the credits stay readable.
inline constexpr int16_t FADE_IN[] = {8, 7, 15};

constexpr int BANNER_ROWS = 8;
extern const ByteView BANNER_A[BANNER_ROWS];
extern const ByteView BANNER_B[BANNER_ROWS];
