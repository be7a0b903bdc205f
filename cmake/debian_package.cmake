# The Debian package: `cpack -G DEB` in a Linux build folder makes pellicor_VERSION_amd64.deb
# with the four programs, the desktop entries and icons, the man pages, and the copyright and
# changelog files Debian asks of every package. Its dependencies are computed by
# dpkg-shlibdeps from the libraries the programs link, so the list follows the build.
#
# cpack rather than dpkg-buildpackage: the install rules are CMake's already (the plain
# `cmake --install` and the Windows archive use them), and a debian/ folder would state the
# same layout a second time for the one format.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellicor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Game Boy Advance compilation builder for handheld game images")
# The Maintainer field. The project has no mail address yet; Debian's format asks for one, and
# the reserved domain "invalid" says plainly that this one reaches nobody.
set(CPACK_PACKAGE_CONTACT "The Pellicor and Quenmark developers <no-address-yet@invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Debian packages carry stripped programs; the build folder keeps its own unstripped.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # pellicor_0.1.0_amd64.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# No Homepage field: the project has no web page yet.
# The extended description; the summary above is its synopsis. Lines stay within 80 columns.
# The programs are named from the profile list.
list(JOIN PELLICOR_PROFILES ", " window_programs)
list(TRANSFORM PELLICOR_PROFILES APPEND -build OUTPUT_VARIABLE command_programs)
list(JOIN command_programs ", " command_programs)
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Pellicor and Quenmark build a Game Boy Advance cartridge image from an"
  "emulator image and an ordered list of handheld game images, with an optional"
  "splash bitmap and BIOS images. The package holds the windowed programs"
  "(${window_programs}) and the command-line builders"
  "(${command_programs}), which also list the blocks of a compilation.")

# What Debian wants that a plain install does not: compressed man pages, the copyright and
# changelog files; written into cpack's staging folder only.
set(PELLICOR_DEBIAN_DOCS ${PROJECT_SOURCE_DIR}/docs/debian)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian_staging.cmake.in
               ${CMAKE_BINARY_DIR}/debian_staging.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/debian_staging.cmake)
include(CPack)
