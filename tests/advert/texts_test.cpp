/*
 * Pins the advert's fixed texts byte by byte: the two banners' shape, the marquee message's pieces
 * and the closing lines. Banner checks turn the rows into a map of inked and blank columns, so
 * that letter widths can be compared as one string. Other tests count on these lengths for their
 * frame counts and line ends, so a changed text usually needs its numbers changed there too.
 */
#include <gtest/gtest.h>

#include <string>

#include "../../advert/texts.h"

namespace {

// Builds the string from the view's own length, so the comparison does not depend on a terminating
// zero.
std::string str(ByteView text) { return std::string(text.bytes, size_t(text.length)); }

// 0xFD is the superscript two of code page 437, the one byte here outside ASCII.
const std::string ALLOWED_ART_BYTES = std::string(" $%',.`abd") + '\xFD';

void expect_banner_style(const ByteView (&banner)[BANNER_ROWS], int leading, int width) {
    for (int row = 0; row < BANNER_ROWS; ++row) {
        std::string text = str(banner[row]);
        ASSERT_LE(text.size(), 80u) << "row " << row + 1;
        // The leading blanks are a lower limit for each row, not an exact indent: a row may start
        // further right where its letters have no ink.
        EXPECT_GE(text.find_first_not_of(' '), size_t(leading)) << "row " << row + 1;
        EXPECT_NE(text.back(), ' ') << "row " << row + 1 << " ends in a blank";
        EXPECT_LE(text.size(), size_t(leading + width));
        for (char byte : text) EXPECT_NE(ALLOWED_ART_BYTES.find(byte), std::string::npos) << "row " << row + 1;
    }
}

// The columns (0-based within the art) that are blank on every row.
std::string blank_columns(const ByteView (&banner)[BANNER_ROWS], int leading, int width) {
    std::string map;
    for (int column = 0; column < width; ++column) {
        bool blank = true;
        for (int row = 0; row < BANNER_ROWS; ++row) {
            std::string text = str(banner[row]);
            size_t at = size_t(leading + column);
            // A row that ends before this column counts as blank there, which matters because rows
            // carry no trailing blanks. One inked row is enough to make the column '#'.
            if (at < text.size() && text[at] != ' ') blank = false;
        }
        map += blank ? '|' : '#';
    }
    return map;
}

TEST(Banner, BlockAGeometry) {
    expect_banner_style(BANNER_A, 15, 51);
    EXPECT_EQ(blank_columns(BANNER_A, 15, 51)[0], '#') << "the art starts in column 16";
    for (const ByteView& row : BANNER_A) {
        EXPECT_GE(row.length, 63);
        EXPECT_LE(row.length, 66);
    }
}

TEST(Banner, BlockBGeometry) {
    expect_banner_style(BANNER_B, 0, 80);
    for (const ByteView& row : BANNER_B) {
        ASSERT_EQ(row.length, 80);
        EXPECT_NE(row.at(0), ' ');
        EXPECT_NE(row.at(79), ' ');
    }
}

// "Thistle": T h i s t l e, 8 8 3 8 7 3 8 columns, one blank column apart;
// "wickharbor": w i c k h a r b o r, 8 3 8 8 8 8 6 8 8 6.
TEST(Banner, LetterCellsAreSeparatedByOneBlankColumn) {
    // The widths add up to the art: 45 columns of letters and 6 gaps make 51, and in the second
    // banner 71 and 9 make 80. A blank column inside a letter would appear as an extra bar and
    // fail the comparison.
    EXPECT_EQ(blank_columns(BANNER_A, 15, 51),
              "########|########|###|########|#######|###|########");
    EXPECT_EQ(blank_columns(BANNER_B, 0, 80),
              "########|###|########|########|########|########|######|########|########|######");
}

TEST(Texts, LengthsAndPieces) {
    EXPECT_EQ(str(BOARD_NAME), "Thistlewickharbor");
    EXPECT_EQ(BOARD_PHONE.length, 12);
    std::string phone = str(BOARD_PHONE);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(i == 3 || i == 7 ? phone[i] == '.' : std::isdigit(static_cast<unsigned char>(phone[i]))) << phone;
    EXPECT_EQ(SYSOP_NAME.length, 12);
    EXPECT_EQ(PUBLISHER_NAME.length, 6);
    EXPECT_EQ(MARQUEE_MESSAGE.length, 204);
    std::string message = str(MARQUEE_MESSAGE);
    // The pieces below follow on without gaps: 34, 51, 59, 71, 82, 94, 153 and 159 are their
    // starts after the first, and the last 45 bytes end at 204. Changing one piece's length moves
    // each later offset.
    EXPECT_EQ(message.substr(0, 34), "This file was downloaded from the ");
    EXPECT_EQ(message.substr(34, 17), "Thistlewickharbor");
    EXPECT_EQ(message.substr(51, 8), " BBS -- ");
    EXPECT_EQ(message.substr(59, 12), phone);
    EXPECT_EQ(message.substr(71, 11), " -- Sysop: ");
    EXPECT_EQ(message.substr(82, 12), str(SYSOP_NAME));
    EXPECT_EQ(message.substr(153, 6), str(PUBLISHER_NAME));
    EXPECT_EQ(message.substr(83 + 11, 59), " -- Multiple shareware/freeware CD-ROMs online -- Official ");
    EXPECT_EQ(message.substr(153 + 6, 45), " File Distribution Site -- Internet Access --");
    EXPECT_EQ(str(MARQUEE_TAIL), "  Give us a call sometime --   ");
}

TEST(Texts, ClosingLines) {
    EXPECT_EQ(str(BLANK_ROW), std::string(80, ' '));
    EXPECT_EQ(str(RULE_LINE), std::string(80, '\xC4'));
    EXPECT_EQ(str(NAME_LINE), std::string(30, ' ') + "The Thistlewickharbor BBS");
    EXPECT_EQ(str(PHONE_LINE), std::string(35, ' ') + str(BOARD_PHONE));
    EXPECT_EQ(str(CALL_LINE), std::string(37, ' ') + "Call Now!");
    std::string credit = str(CREDIT_LINE_1);
    ASSERT_EQ(credit.size(), 39u);
    EXPECT_EQ(credit.substr(0, 20), "artwork & coding by ");
    EXPECT_EQ(credit.substr(28, 2), " [");
    EXPECT_EQ(credit.back(), ']');
    EXPECT_EQ(CREDIT_LINE_2.length, 37);
    EXPECT_NE(str(CREDIT_LINE_2).find("19"), std::string::npos) << "names a year";
}

}  // namespace
