// The README's first command on a bare Debian: tools/fresh_root.sh makes a
// minimal root, clones the checkout into it and runs ./tools/run.sh there,
// so every package the program needs must come from what run.sh installs.
// It needs root, mmdebstrap and Debian's package mirror, and runs apart
// from the other tests (the fresh-root test preset).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_fixture.h"
#include "pty_session.h"

namespace {

TEST(FreshDebian, TheRunCommandShowsTheAdvertisement) {
    SessionOptions options;
    const char* path = std::getenv("PATH");
    options.environment = {"TERM=xterm", "LANG=C.UTF-8", std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
    options.arguments = {"-c", "cd '" + std::string(TWAD_SOURCE_DIR) + "' && exec ./tools/fresh_root.sh ./tools/run.sh"};
    PtySession s("/bin/sh", options);
    // Making the root, installing the compiler and building: minutes.
    ASSERT_TRUE(shows_title(s, 900000)) << s.output();
    s.send("\x1b");
    EXPECT_EQ(s.wait_exit(60000), 0) << s.output();
    EXPECT_EQ(s.row_text(1).find("artwork & coding by"), 0u) << "the credits: " << s.row_text(1);
    EXPECT_TRUE(same_settings(s.settings(), s.settings_at_start()));
}

// The package command on a bare Debian: it installs what cpack needs and
// makes a package whose dependencies were worked out. Then, from the
// source tarball it made, with no git to ask, twice: the same package both
// times, and the same tarball as from the checkout.
TEST(FreshDebian, ThePackageCommandMakesAPackageWithItsDependencies) {
    std::string again =
        "mkdir /tmp/unpacked && tar xzf build/run/twad-*.tar.gz -C /tmp/unpacked && cd /tmp/unpacked/twad-* && "
        "./tools/package.sh > /dev/null && cp build/run/twad_*.deb /tmp/first.deb && rm -rf build && "
        "./tools/package.sh > /dev/null && cmp build/run/twad_*.deb /tmp/first.deb && "
        "cmp build/run/twad-*.tar.gz /root/twad/build/run/twad-*.tar.gz && echo the same bytes from the tarball";
    std::string command = "cd '" + std::string(TWAD_SOURCE_DIR) +
                          "' && ./tools/fresh_root.sh sh -c './tools/package.sh && "
                          "dpkg-deb -f build/run/twad_*.deb Depends Section && (" + again + ")' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) said.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << said;
    size_t depends_at = said.rfind("Depends: ");
    ASSERT_NE(depends_at, std::string::npos) << said;
    std::string depends = said.substr(depends_at, said.find('\n', depends_at) - depends_at);
    EXPECT_EQ(depends.find("Depends: libc6"), 0u) << depends;
    // The C++ runtime is linked in, and the terminal database read without curses.
    EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;
    EXPECT_EQ(depends.find("libtinfo"), std::string::npos) << depends;
    EXPECT_NE(said.find("Section: games"), std::string::npos) << said;
    EXPECT_NE(said.find("the same bytes from the tarball"), std::string::npos) << said;
}

}  // namespace
