/*
 * Creates, rereads and deletes the temporary files of the terminal tests, and waits for the title
 * screen by watching a single row.
 */
#include "e2e_fixture.h"
#include "fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "../../advert/texts.h"
#include "../../platform/common/cp437.h"

TempFile::TempFile(const std::string& contents) {
    char name[] = "/tmp/twad-test-XXXXXX";
    // Replaces the X characters in name itself, so the path is copied only afterwards.
    int fd = mkstemp(name);
    if (fd < 0) throw std::runtime_error("mkstemp");
    path_ = name;
    bool written = write(fd, contents.data(), contents.size()) == ssize_t(contents.size());
    close(fd);
    if (!written) throw std::runtime_error("cannot write " + path_);
}

TempFile::~TempFile() { unlink(path_.c_str()); }

// Reads the file anew at each call, so it includes what another process has written there since.
std::string TempFile::contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

::testing::AssertionResult shows_title(PtySession& s, int milliseconds) {
    // Index 21 counts from 0 and is the terminal's row 22.
    const std::string rule = title_fixture().utf8[21];
    if (s.pump_until([&] { return s.row_text(22) == rule; }, milliseconds)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no title within " << milliseconds << " ms; row 22 shows \""
                                         << s.row_text(22) << "\"";
}
