// What the end-to-end tests share: temporary files that delete themselves,
// the start of a run up to its title screen, and rows as the terminal
// shows them.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "../../console/bytes.h"
#include "pty_session.h"

// A file holding contents, removed when the test is done with it, whatever
// the way the test ends.
class TempFile {
public:
    explicit TempFile(const std::string& contents = "");
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    std::string contents() const;

private:
    std::string path_;
};

// The program has drawn its title screen (the rule below the marquee row
// shows) within the time.
::testing::AssertionResult shows_title(PtySession& s, int milliseconds = 3000);

