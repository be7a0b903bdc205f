# The man pages: one page serves a kind of program for every profile. pellicor_man_pages(PAGE
# SUFFIX) installs PAGE (docs/NAME.1) as the page of the program NAME, and for the program
# ENTRY SUFFIX of every other entry of the profile list a page that points at it.
function(pellicor_man_pages page suffix)
  if(WIN32)
    return()  # the Windows archive has the page as text (cmake/windows_package.cmake)
  endif()
  get_filename_component(name ${page} NAME_WE)
  set(pages ${PROJECT_SOURCE_DIR}/${page})
  foreach(program ${PELLICOR_PROFILES})
    if(NOT "${program}${suffix}" STREQUAL name)
      set(alias ${CMAKE_CURRENT_BINARY_DIR}/${program}${suffix}.1)
      file(WRITE ${alias} ".so man1/${name}.1\n")
      list(APPEND pages ${alias})
    endif()
  endforeach()
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
