# The Unix programs installed: the terminal program, and the door it starts
# as its helper, the manual page, the README, and the example of a door on
# a port of its own.
configure_file(${PROJECT_SOURCE_DIR}/man/twad.6.in ${PROJECT_BINARY_DIR}/twad.6 @ONLY)
# As Debian ships small games: the program in games/ under the prefix
# (/usr/games for a package), its helper in lib/twad, off the PATH, the
# manual gzipped in man6, the copyright in Debian's machine-readable form,
# the README and the changelog gzipped in the documentation.
# (TWAD_INSTALL_GAMESDIR and TWAD_INSTALL_DOORDIR, at the top level.)
install(TARGETS twad RUNTIME DESTINATION ${TWAD_INSTALL_GAMESDIR})
install(TARGETS twad-door RUNTIME DESTINATION ${TWAD_INSTALL_DOORDIR})
include(${PROJECT_SOURCE_DIR}/cmake/release_date.cmake)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${PROJECT_BINARY_DIR}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/twad.6.gz ${PROJECT_BINARY_DIR}/changelog.Debian.gz
                          ${PROJECT_BINARY_DIR}/README.md.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/twad.6 > ${PROJECT_BINARY_DIR}/twad.6.gz
  COMMAND gzip -9nc ${PROJECT_BINARY_DIR}/changelog.Debian > ${PROJECT_BINARY_DIR}/changelog.Debian.gz
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/README.md > ${PROJECT_BINARY_DIR}/README.md.gz
  DEPENDS ${PROJECT_BINARY_DIR}/twad.6 ${PROJECT_BINARY_DIR}/changelog.Debian ${PROJECT_SOURCE_DIR}/README.md VERBATIM)
add_custom_target(twad_documents ALL DEPENDS ${PROJECT_BINARY_DIR}/twad.6.gz ${PROJECT_BINARY_DIR}/changelog.Debian.gz
                                             ${PROJECT_BINARY_DIR}/README.md.gz)
install(FILES ${PROJECT_BINARY_DIR}/twad.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/README.md.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${PROJECT_BINARY_DIR}/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME twad)
# The title as a display file, for a board's logon screens and bulletins.
install(FILES ${TWAD_ANS} DESTINATION ${CMAKE_INSTALL_DATADIR}/twad)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/systemd/twad-door.socket ${PROJECT_SOURCE_DIR}/packaging/systemd/twad-door@.service
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
