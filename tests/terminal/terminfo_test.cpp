// The terminal database read without curses: compiled entries against what
// ncurses' own infocmp says of them, broken entries, and the search of the
// folders curses searches.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../platform/terminal/terminfo.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// infocmp's word on an entry's bce: "\tbce," among its capabilities.
bool infocmp_says_bce(const std::filesystem::path& entry) {
    // An entry lies at root/folder/name, so two parent_path steps give the root for -A:
    // /usr/share/terminfo/x/xterm is asked for as 'xterm' in '/usr/share/terminfo'. The -1 puts
    // each capability on its own line after a tab, which the search for "\tbce," relies on.
    std::string command = "infocmp -1 -A '" + entry.parent_path().parent_path().string() + "' '" +
                          entry.filename().string() + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return false;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    // Without this check a failed infocmp, with its empty output, would pass for an entry that
    // lacks bce.
    EXPECT_EQ(pclose(out), 0) << command;
    return text.find("\tbce,") != std::string::npos;
}

TEST(Terminfo, EveryInstalledEntryReadsAsInfocmpReadsIt) {
    int entries = 0;
    for (const char* folder : {"/lib/terminfo", "/usr/share/terminfo"}) {
        if (!std::filesystem::is_directory(folder)) continue;
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
            // is_regular_file follows links, so aliases need the second check to be skipped.
            if (!item.is_regular_file() || item.is_symlink()) continue;
            std::vector<uint8_t> entry = file_bytes(item.path());
            EXPECT_EQ(terminfo_flag(entry.data(), entry.size(), TERMINFO_BCE), infocmp_says_bce(item.path()))
                << item.path();
            if (++entries == 300) break;  // enough of the big database to judge
        }
    }
    // Keeps the test from passing when there was little or nothing to compare.
    EXPECT_GT(entries, 20) << "ncurses-base's entries are missing";
}

TEST(Terminfo, KnownTerminalsEraseAsTheyDo) {
    // xterm and the Linux console erase in the background colour; screen,
    // tmux and a VT100 do not; an unknown or unsafe name reads as not.
    struct Case {
        const char* term;
        bool bce;
    };
    const Case cases[] = {{"xterm", true},  {"xterm-256color", true}, {"linux", true},     {"screen", false},
                          {"tmux", false},  {"vt100", false},        {"no-such-term", false}, {"", false},
                          {"../x/xterm", false}, {"x/xterm", false}};
    for (const Case& c : cases) EXPECT_EQ(erases_in_background_colour(c.term), c.bce) << c.term;
    // getenv returns null for an unset TERM.
    EXPECT_FALSE(erases_in_background_colour(nullptr));
}

// A compiled entry with the names given and `flags` Boolean bytes, the one
// at TERMINFO_BCE set.
std::vector<uint8_t> entry_with(const std::string& names, int flags, int magic = 0432) {
    // The header is six little-endian 16-bit numbers: magic, size of the names with their closing
    // NUL, count of Booleans, then three counts left at 0. Octal 0432 is 0x011A, stored as 1A 01;
    // "t|test" gives size 7. Names and flags must each fit the one low byte written here.
    std::vector<uint8_t> entry = {uint8_t(magic), uint8_t(magic >> 8), uint8_t(names.size() + 1), 0,
                                  uint8_t(flags), 0, 0, 0, 0, 0, 0, 0};
    for (char c : names) entry.push_back(uint8_t(c));
    entry.push_back(0);
    // When flags is not above TERMINFO_BCE no byte is set, and the entry ends before that
    // capability.
    for (int i = 0; i < flags; ++i) entry.push_back(i == TERMINFO_BCE ? 1 : 0);
    return entry;
}

TEST(Terminfo, BrokenEntriesSayNothing) {
    std::vector<uint8_t> good = entry_with("t|test", 30);
    EXPECT_TRUE(terminfo_flag(good.data(), good.size(), TERMINFO_BCE));
    // A neighbouring flag is clear, so an index off by one would show.
    EXPECT_FALSE(terminfo_flag(good.data(), good.size(), 27));
    std::vector<uint8_t> wide = entry_with("t|test", 30, 01036);
    EXPECT_TRUE(terminfo_flag(wide.data(), wide.size(), TERMINFO_BCE)) << "the 32-bit format";
    std::vector<uint8_t> few = entry_with("t|test", 20);
    EXPECT_FALSE(terminfo_flag(few.data(), few.size(), TERMINFO_BCE)) << "an entry that stops before bce";
    // Twelve header bytes, the names and their NUL come before the flags. A cut to bce_at bytes
    // still lacks the flag's own byte, hence the <= in the loop.
    const size_t bce_at = 12 + std::string("t|test").size() + 1 + TERMINFO_BCE;
    for (size_t cut = 0; cut <= bce_at; ++cut)
        EXPECT_FALSE(terminfo_flag(good.data(), cut, TERMINFO_BCE)) << "cut to " << cut;
    std::vector<uint8_t> magic = entry_with("t|test", 30, 0x1234);
    EXPECT_FALSE(terminfo_flag(magic.data(), magic.size(), TERMINFO_BCE));
    std::vector<uint8_t> huge = good;
    // The size bytes become 07 ff, which is -249 as a signed 16-bit number.
    huge[3] = 0xff;  // a negative name size
    EXPECT_FALSE(terminfo_flag(huge.data(), huge.size(), TERMINFO_BCE));
    EXPECT_FALSE(terminfo_flag(nullptr, 0, TERMINFO_BCE));
}

// The folders curses searches, in its order, each filed by letter or by
// the letter's hexadecimal code.
TEST(Terminfo, FoldersAreSearchedInCursesOrder) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/twad_terminfo_XXXXXX";
    std::filesystem::path root = mkdtemp(pattern);
    // Thirty flags reach bce and twenty do not, so the answer tells which folder's entry was read.
    auto put = [&](const std::string& at, bool bce) {
        std::filesystem::create_directories((root / at).parent_path());
        std::vector<uint8_t> entry = entry_with("own|own", bce ? 30 : 20);
        std::ofstream(root / at, std::ios::binary).write(reinterpret_cast<const char*>(entry.data()),
                                                         std::streamsize(entry.size()));
    };
    put("first/o/own", true);
    // 6f is the code of 'o'.
    put("second/6f/own", false);
    put("home/.terminfo/6f/own", false);
    // Copied, since the setenv below may invalidate getenv's pointer.
    std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", (root / "home").c_str(), 1);
    unsetenv("TERMINFO");
    setenv("TERMINFO_DIRS", (root / "first").c_str(), 1);
    EXPECT_FALSE(erases_in_background_colour("own")) << "~/.terminfo before TERMINFO_DIRS";
    setenv("HOME", (root / "nowhere").c_str(), 1);
    EXPECT_TRUE(erases_in_background_colour("own"));
    // TERMINFO_DIRS still leads to the entry with bce, so a false answer can only come from
    // TERMINFO being taken first.
    setenv("TERMINFO", (root / "second").c_str(), 1);
    EXPECT_FALSE(erases_in_background_colour("own")) << "TERMINFO first, filed by hex code";
    unsetenv("TERMINFO");
    // Three members: a folder that does not exist, an empty one, and first. Finding "own" shows
    // that the search goes on past members without the entry.
    setenv("TERMINFO_DIRS", (root.string() + "/none::" + (root / "first").string()).c_str(), 1);
    EXPECT_TRUE(erases_in_background_colour("xterm")) << "an empty member is the system's folders";
    EXPECT_TRUE(erases_in_background_colour("own"));
    // The EXPECT checks do not end the test when they fail, so this cleanup is still reached.
    unsetenv("TERMINFO_DIRS");
    setenv("HOME", saved_home.c_str(), 1);
    std::filesystem::remove_all(root);
}

}  // namespace
