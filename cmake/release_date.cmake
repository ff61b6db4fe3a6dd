# cpack dates what it packs by the release's date unless SOURCE_DATE_EPOCH
# is set (cpack_date.cmake, its project configuration file); and the
# release's date as the changelog writes it (TWAD_RELEASE_DAY).
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_date.cmake.in ${PROJECT_BINARY_DIR}/cpack_date.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_date.cmake)
set(kept "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${TWAD_RELEASE_DATE})  # string(TIMESTAMP) tells the time it says
string(TIMESTAMP TWAD_RELEASE_DAY "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${kept}")
