// The README's first command as a new user types it: in a fresh copy of the
// sources, ./tools/run.sh builds the program and runs it in this terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_fixture.h"
#include "pty_session.h"

namespace {

bool exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// A copy of the sources without build trees or installed packages.
class SourceCopy {
public:
    SourceCopy() {
        char name[] = "/tmp/twad-fresh-XXXXXX";
        if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = name;
        std::string command = "tar -C '" + std::string(TWAD_SOURCE_DIR) +
                              "' --exclude=./build --exclude=node_modules --exclude=./.git -cf - . | tar -C '" + path_ +
                              "' -xf -";
        copied_ = std::system(command.c_str()) == 0;
    }
    ~SourceCopy() {
        if (std::system(("rm -rf '" + path_ + "'").c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path_.c_str());
    }
    const std::string& path() const { return path_; }
    bool copied() const { return copied_; }

private:
    std::string path_;
    bool copied_ = false;
};

TEST(Readme, TheRunCommandShowsTheAdvertisementInAFreshTree) {
    SourceCopy tree;
    ASSERT_TRUE(tree.copied());
    ASSERT_FALSE(exists(tree.path() + "/build"));
    SessionOptions options;
    const char* path = std::getenv("PATH");
    options.environment = {"TERM=xterm", "LANG=C.UTF-8", std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
    options.arguments = {"-c", "cd '" + tree.path() + "' && exec ./tools/run.sh"};
    PtySession s("/bin/sh", options);
    ASSERT_TRUE(shows_title(s, 240000)) << s.output();
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(10000), 0);
    EXPECT_EQ(s.row_text(1).find("a"), 0u) << "the credits: " << s.row_text(1);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
    // Where the README says the program and its installed files are.
    EXPECT_TRUE(exists(tree.path() + "/build/run/twad"));
    std::string install = "cmake --install '" + tree.path() + "/build/run' --prefix '" + tree.path() +
                          "/installed' > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    for (const char* file : {"games/twad", "lib/twad/twad-door", "share/man/man6/twad.6.gz",
                             "share/doc/twad/README.md.gz", "share/doc/twad/copyright",
                             "share/doc/twad/changelog.Debian.gz", "share/twad/TWAD.ANS"})
        EXPECT_TRUE(exists(tree.path() + "/installed/" + file)) << file;
    // The installed twad finds its door where it was installed: the door's
    // own answer to a drop file that is not there.
    std::string door = "'" + tree.path() + "/installed/games/twad' --door /nonexistent/door32.sys 2>&1 < /dev/null";
    FILE* said = popen(door.c_str(), "r");
    ASSERT_NE(said, nullptr);
    std::string text;
    char buffer[512];
    while (size_t n = fread(buffer, 1, sizeof buffer, said)) text.append(buffer, n);
    EXPECT_NE(pclose(said), 0);
    EXPECT_NE(text.find("cannot read the drop file"), std::string::npos) << text;
}

}  // namespace
