# What the WebAssembly build adds to each program: C++ exceptions that can be caught (the default
# aborts on a throw; WebAssembly's own, -fwasm-exceptions, would spare the calls their trips
# through JavaScript, but the ASYNCIFY of the web page's program cannot take them in Debian's
# Binaryen), a memory that grows, the runtime ended with the program's exit status, and
# a file system: the real disk through Node (NODERAWFS) or one in memory (MEMFS), as a browser has.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sWASM_BIGINT=1
                 "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/node/wasm_binary.js")
set_property(DIRECTORY APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/node/wasm_binary.js)

# file_system: NODERAWFS or MEMFS.
function(pellicor_wasm_file_system target file_system)
  if(file_system STREQUAL "NODERAWFS")
    target_link_options(${target} PRIVATE -sNODERAWFS=1)
  elseif(NOT file_system STREQUAL "MEMFS")
    message(FATAL_ERROR "no file system ${file_system} for ${target}")
  endif()
endfunction()
