# The WebAssembly build with Debian's emscripten: its own toolchain file, and the module path of
# Debian's acorn, which emscripten's JavaScript optimizer needs at link time and the machine's
# Node does not search by itself.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(PELLICOR_NODE_PATH /usr/share/nodejs CACHE PATH "Where Node finds Debian's acorn")
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${PELLICOR_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${PELLICOR_NODE_PATH})
