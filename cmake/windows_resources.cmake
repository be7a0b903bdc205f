# The resources of the Windows programs: every program carries the manifest (UTF-8 narrow
# strings, long paths), the program icon and its version information; the windowed programs
# also their three button icons. Included by app/CMakeLists.txt in a Windows build.

set(PELLICOR_MANIFEST ${PROJECT_SOURCE_DIR}/res/windows/program.manifest)

# The four icons as .ico files for the resources, written by a program of this build (run
# under Wine) from the same pictures the window shows at run time.
add_executable(icon_files ${PROJECT_SOURCE_DIR}/app/icon_files.cpp)
target_link_libraries(icon_files PRIVATE platform_win32)
set(PELLICOR_ICONS ${CMAKE_CURRENT_BINARY_DIR}/icons)
set(PELLICOR_ICON_FILES "")
foreach(id 128 134 135 139)
  list(APPEND PELLICOR_ICON_FILES ${PELLICOR_ICONS}/icon-${id}.ico)
endforeach()
add_custom_command(OUTPUT ${PELLICOR_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLICOR_ICONS}
  COMMAND icon_files ${PELLICOR_ICONS}
  DEPENDS icon_files
  COMMENT "Writing the program icons as .ico files")

# windows_resources(PROGRAM TEMPLATE DESCRIPTION OUT): writes PROGRAM.rc from the template in
# res/windows/ and PROGRAM-version.rc beside it, and names the first in OUT.
function(windows_resources program template description out)
  set(PELLICOR_PROGRAM ${program})
  set(PELLICOR_DESCRIPTION ${description})
  configure_file(${PROJECT_SOURCE_DIR}/res/windows/version_info.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${program}-version.rc @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/res/windows/${template}
                 ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc @ONLY)
  # windres reads the manifest, the icons and the included file itself; CMake does not see
  # them as inputs of the resources.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${program}.rc PROPERTIES
    OBJECT_DEPENDS "${PELLICOR_ICON_FILES};${PELLICOR_MANIFEST};${CMAKE_CURRENT_BINARY_DIR}/${program}-version.rc")
  set(${out} ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc PARENT_SCOPE)
endfunction()
