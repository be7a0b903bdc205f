# nlohmann-json, the JSON reader of the command line's manifests: header-only, from Debian's
# nlohmann-json3-dev. The mingw-w64 and emscripten find roots hold no copy of it, and pointing
# their compilers at /usr/include would hand them the host's C library headers as well; so those
# builds see only the library's own folder, through a link inside the build tree.
set(PELLICOR_NLOHMANN_HEADERS /usr/include/nlohmann CACHE PATH
    "nlohmann-json's header folder, for builds whose find root does not hold it")
if(CMAKE_CROSSCOMPILING)
  if(NOT EXISTS ${PELLICOR_NLOHMANN_HEADERS}/json.hpp)
    message(FATAL_ERROR "no ${PELLICOR_NLOHMANN_HEADERS}/json.hpp: install nlohmann-json3-dev")
  endif()
  set(nlohmann_root ${CMAKE_BINARY_DIR}/nlohmann-include)
  file(MAKE_DIRECTORY ${nlohmann_root})
  file(CREATE_LINK ${PELLICOR_NLOHMANN_HEADERS} ${nlohmann_root}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${nlohmann_root})
else()
  find_package(nlohmann_json 3 REQUIRED)
endif()
