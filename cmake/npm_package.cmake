# The command line as one npm package, pellicor-VERSION.tgz at the top of the build: both
# programs' wasm and loaders in lib/, a small starter for each in bin/, the README and the
# licence. `cmake --build --preset wasm --target npm_package` makes it with npm pack.
set(npm_root ${CMAKE_BINARY_DIR}/npm)
# Each profile's command-line program, as the package's bin entries.
set(npm_bin "")
foreach(program ${PELLICOR_PROFILES})
  string(APPEND npm_bin ",\n    \"${program}-build\": \"bin/${program}-build.js\"")
endforeach()
string(SUBSTRING "${npm_bin}" 6 -1 PELLICOR_NPM_BIN)
configure_file(${PROJECT_SOURCE_DIR}/node/package.json.in ${npm_root}/package.json @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/node/README.md ${npm_root}/README.md COPYONLY)
if(EXISTS ${PROJECT_SOURCE_DIR}/LICENSE)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${npm_root}/LICENSE COPYONLY)
else()
  message(WARNING "no LICENSE at the top of the tree: the npm package goes without its licence")
  file(REMOVE ${npm_root}/LICENSE)
endif()
set(npm_files "")
foreach(profile ${PELLICOR_PROFILES})
  set(program ${profile}-build)
  set(PROGRAM ${program})
  configure_file(${PROJECT_SOURCE_DIR}/node/program.js.in ${npm_root}/bin/${program}.js @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  add_custom_command(OUTPUT ${npm_root}/lib/${program}.js ${npm_root}/lib/${program}.wasm
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}>
            $<TARGET_FILE_DIR:${program}>/${program}.wasm ${npm_root}/lib/
    DEPENDS ${program}
    COMMENT "Copying ${program} into the npm package")
  list(APPEND npm_files ${npm_root}/lib/${program}.js ${npm_root}/lib/${program}.wasm)
endforeach()
find_program(PELLICOR_NPM npm)
set(npm_tarball ${CMAKE_BINARY_DIR}/pellicor-${PROJECT_VERSION}.tgz)
add_custom_command(OUTPUT ${npm_tarball}
  COMMAND ${PELLICOR_NPM} pack --silent --pack-destination ${CMAKE_BINARY_DIR}
  WORKING_DIRECTORY ${npm_root}
  DEPENDS ${npm_files} ${npm_root}/package.json
  COMMENT "Packing the npm package")
add_custom_target(npm_package DEPENDS ${npm_tarball})
