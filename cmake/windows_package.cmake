# The Windows release archive: `cpack` in build-windows/ makes
# pellicor-quenmark-VERSION-win64.zip with the programs, the README and the manual page as text.
find_program(GROFF groff)
set(windows_text ${CMAKE_BINARY_DIR}/package-text)
set(windows_manual ${windows_text}/pellicor-build.txt)
if(GROFF)
  add_custom_command(OUTPUT ${windows_manual}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${windows_text}
    COMMAND ${GROFF} -man -Tutf8 -P-cbou ${PROJECT_SOURCE_DIR}/docs/pellicor-build.1 > ${windows_manual}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/pellicor-build.1
    COMMENT "Writing the manual page as text")
  add_custom_target(windows_manual ALL DEPENDS ${windows_manual})
  install(FILES ${windows_manual} DESTINATION .)
else()
  # Without groff the page goes in as its source, which is still readable text.
  install(FILES ${PROJECT_SOURCE_DIR}/docs/pellicor-build.1 DESTINATION . RENAME pellicor-build.txt)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . RENAME README.txt)
install(FILES ${PROJECT_SOURCE_DIR}/docs/faults.md DESTINATION . RENAME faults.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME pellicor-quenmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME pellicor-quenmark-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
