# The Windows release archive: `cpack` in build-windows/ makes
# pellicor-quenmark-VERSION-win64.zip with the four programs and, for a Windows user, texts
# with CR LF line ends: README.txt (docs/windows/README.txt), LICENSE.txt, COPYRIGHT.txt (what
# the statically linked programs contain, and the licences of those parts), CHANGELOG.txt and
# the command-line manual as plain text (pellicor-build.txt).
set(windows_text ${CMAKE_BINARY_DIR}/package-text)
set(crlf ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake)
set(windows_texts "")
function(windows_text name source)
  add_custom_command(OUTPUT ${windows_text}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_text}
    COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${windows_text}/${name} -P ${crlf}
    DEPENDS ${source} ${crlf}
    COMMENT "Writing ${name} with CR LF line ends")
  set(windows_texts ${windows_texts} ${windows_text}/${name} PARENT_SCOPE)
endfunction()
set(VERSION ${PROJECT_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/docs/windows/README.txt ${CMAKE_BINARY_DIR}/README.in.txt
               @ONLY)
windows_text(README.txt ${CMAKE_BINARY_DIR}/README.in.txt)
windows_text(LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)
windows_text(COPYRIGHT.txt ${PROJECT_SOURCE_DIR}/docs/debian/copyright)
windows_text(CHANGELOG.txt ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

# The manual page as plain text: left-aligned lines, no hyphenation, no break after a hyphen
# (an option such as --bios-games stays whole), one space after a sentence, no overstriking.
find_program(GROFF groff REQUIRED)
set(manual_roff ${windows_text}/pellicor-build.roff)
set(manual_lf ${windows_text}/pellicor-build.lf.txt)
file(WRITE ${CMAKE_BINARY_DIR}/manual-setup.roff ".ad l\n.cflags 0 -\\[hy]\\[em]\\[en]\n.ss 12 0\n")
add_custom_command(OUTPUT ${manual_lf}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_text}
  COMMAND ${GROFF} -man -Tutf8 -rHY=0 -P-cbou ${CMAKE_BINARY_DIR}/manual-setup.roff
          ${PROJECT_SOURCE_DIR}/docs/pellicor-build.1 > ${manual_lf}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/pellicor-build.1
  COMMENT "Writing the manual page as text")
add_custom_command(OUTPUT ${windows_text}/pellicor-build.txt
  COMMAND ${CMAKE_COMMAND} -DIN=${manual_lf} -DOUT=${windows_text}/pellicor-build.txt -P ${crlf}
  DEPENDS ${manual_lf} ${crlf}
  COMMENT "Writing pellicor-build.txt with CR LF line ends")
list(APPEND windows_texts ${windows_text}/pellicor-build.txt)
add_custom_target(windows_texts ALL DEPENDS ${windows_texts})
install(FILES ${windows_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME pellicor-quenmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME pellicor-quenmark-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
