# Packages: `cpack -G DEB` in a build tree makes a Debian package of what
# cmake --install installs. (The source tarball is tools/source_tarball.sh's:
# what git tracks, not what an ignore list leaves out.)
set(CPACK_PACKAGE_NAME twad)
set(CPACK_PACKAGE_VENDOR "Thistlewickharbor BBS")
set(CPACK_PACKAGE_CONTACT "Thistlewickharbor BBS <sysop@thistlewickharbor.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated advertisement of the Thistlewickharbor bulletin board")
# Wrapped for the Debian control file, one paragraph.
set(CPACK_PACKAGE_DESCRIPTION [=[
twad shows, in the terminal, the advertisement a bulletin board placed in
its download archives: the board's name in large block letters, a message
that scrolls across the screen until Escape is pressed, and a closing that
fades in the credits. It draws a DOS screen of 25 rows by 80 columns in the
16 text colours, in UTF-8, code page 437 or Latin glyphs, and puts the
terminal back as it found it.]=])
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian's first packaging of the release: not a native package, so its
# changelog is changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
include(CPack)
