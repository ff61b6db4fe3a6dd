/*
 * Checks how strings are built, cut, compared and copied, and that their storage is given back.
 * The Strings fixture prepares the string space before each test and expects it to be empty
 * afterwards. Calls with bad arguments or too little storage end a run, so they go through
 * failure_report_of, which hands back the report for comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "failure.h"

namespace {

// Copies the bytes while the viewed string still exists, so a temporary such as the result of
// concat can be passed straight in.
std::string str(ByteView text) { return std::string(text.bytes, size_t(text.length)); }
ByteView bytes(const std::string& text) { return ByteView{text.data(), int16_t(text.size())}; }

class Strings : public ::testing::Test {
protected:
    void SetUp() override { prepare_string_space(); }
    // The test body has returned by now and its local strings are gone, so any storage still in
    // use was leaked.
    void TearDown() override { EXPECT_EQ(string_space_used(), 0) << "a string was not given back"; }
};

TEST_F(Strings, BuildAndCut) {
    EXPECT_EQ(str(char_string(27)), "\x1b");
    EXPECT_EQ(str(char_string(0)), std::string(1, '\0'));
    EXPECT_EQ(str(char_string(255)), "\xFF");
    EXPECT_EQ(str(spaces(0)), "");
    EXPECT_EQ(str(spaces(80)), std::string(80, ' '));
    EXPECT_EQ(str(concat(bytes("ab"), bytes("cd"))), "abcd");
    EXPECT_EQ(str(concat(bytes(""), bytes(""))), "");
    EXPECT_EQ(text_length(bytes("abc")), 3);
    // Positions count from 1 and the count is cut to what is left: start 3 with count 80 gives
    // "c". A start past the end gives an empty string, even 32767 with count 5, whose sum would
    // not fit in 16 bits.
    struct { int16_t start, count; const char* result; } cuts[] = {
        {1, 3, "abc"}, {3, 80, "c"}, {4, 80, ""}, {2, 1, "b"}, {1, 0, ""}, {9, 0, ""}, {32767, 5, ""}};
    for (const auto& cut : cuts)
        EXPECT_EQ(str(substring(bytes("abc"), cut.start, cut.count)), cut.result) << cut.start << "," << cut.count;
}

TEST_F(Strings, CompareAsUnsignedBytesThenLength) {
    // The first differing byte decides, and length only breaks a tie. 0x80 must come out above
    // 0x7f, which a signed comparison would reverse, and a zero byte counts as a byte, so it is
    // above the empty string.
    struct { std::string a, b; Order order; } cases[] = {
        {"", "", EQUAL}, {"a", "ab", BELOW}, {"ab", "a", ABOVE}, {"\x1b", "\x1b", EQUAL},
        {"\x80", "\x7f", ABOVE}, {"abd", "abc", ABOVE}, {std::string(1, '\0'), "", ABOVE},
        {std::string(1, '\0'), std::string(1, '\0'), EQUAL}};
    for (const auto& c : cases)
        EXPECT_EQ(compare_strings(bytes(c.a), bytes(c.b)), c.order) << c.a << " vs " << c.b;
}

TEST_F(Strings, EscapeIsNotTheTwoByteUpArrow) {
    ByteString up = concat(char_string(0), char_string(72));
    EXPECT_NE(compare_strings(up, char_string(27)), EQUAL);
}

TEST_F(Strings, ValuesAreCopiesAndAssignmentGivesBack) {
    ByteString a = spaces(10);
    ByteString b = a;
    b = concat(b, bytes("x"));
    EXPECT_EQ(str(a), std::string(10, ' '));
    EXPECT_EQ(str(b), std::string(10, ' ') + "x");
    int32_t used = string_space_used();
    // Each pass builds 80 + 11 + 80 = 171 bytes and cuts the 11 from position 81 back out, so b
    // ends as it began and the storage in use must not have grown.
    for (int i = 0; i < 1000; ++i) b = concat(concat(spaces(80), b), spaces(80)), b = substring(b, 81, 11);
    EXPECT_EQ(string_space_used(), used);
    a = ByteString();
    b = ByteString();
}

// Two bytes less than the whole space must succeed, while the storage_exhausted case below asks
// for the whole space and must fail.
TEST_F(Strings, LongestStringFitsOnlyWhereStorageAllows) {
    EXPECT_EQ(str(spaces(STRING_SPACE_BYTES - 2)).size(), size_t(STRING_SPACE_BYTES - 2));
}

// The report field holds only the message; report_line makes it into the full line that is
// compared.
struct BadCall {
    const char* name;
    std::function<void()> call;
    const char* report;
};

class StringFailures : public ::testing::TestWithParam<BadCall> {};

TEST_P(StringFailures, EndTheRunWithTheirReport) {
    std::string report = failure_report_of(GetParam().call);
    EXPECT_EQ(report, report_line(GetParam().report));
    EXPECT_EQ(sim::machine.exit_status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringFailures,
    ::testing::Values(
        BadCall{"char_string_256", [] { char_string(256); }, "Illegal function call"},
        BadCall{"char_string_negative", [] { char_string(-1); }, "Illegal function call"},
        BadCall{"spaces_negative", [] { spaces(-1); }, "Illegal function call"},
        BadCall{"substring_start_0", [] { substring(view("abc"), 0, 0); }, "Illegal function call"},
        BadCall{"substring_count_negative", [] { substring(view("abc"), 1, -1); }, "Illegal function call"},
        BadCall{"concat_over_32767",
                [] {
                    // Each half fits a 16-bit length, but the joined 40,000 bytes exceed 32,767.
                    static const std::string big(20000, 'b');
                    ByteView half{big.data(), int16_t(big.size())};
                    concat(half, half);
                },
                "Illegal function call"},
        BadCall{"storage_exhausted", [] { spaces(STRING_SPACE_BYTES); }, "Out of string space"},
        BadCall{"storage_exhausted_by_pieces",
                [] {
                    // The array keeps each piece alive so that its storage is not reused. The four
                    // quarters would need the whole space, which even a single string cannot have,
                    // so the run must fail by the last one.
                    ByteString kept[4];
                    for (ByteString& piece : kept) piece = spaces(STRING_SPACE_BYTES / 4);
                },
                "Out of string space"}),
    [](const ::testing::TestParamInfo<BadCall>& info) { return std::string(info.param.name); });

}  // namespace
