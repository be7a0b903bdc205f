# Makes the web archive from the page folder the same bytes wherever and whenever it is built:
# the files in sorted order (not the order the folder happens to list them in), no folder
# entries, and each file with the commit's time (SOURCE_DATE_EPOCH; without it the start of
# 1980, the earliest time a zip holds) instead of the time it was written.
# Usage: cmake -DDIR=web-folder -DOUT=archive.zip -P archive.cmake
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  set(epoch 315532800)
endif()
set(ENV{TZ} UTC)  # a zip's entry times are local times: the same zone for every build
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP when "%Y-%m-%d %H:%M:%S UTC" UTC)
file(GLOB_RECURSE files RELATIVE ${DIR} ${DIR}/index.html ${DIR}/pellicor/* ${DIR}/quenmark/*)
list(SORT files)
set(list_file ${OUT}.files)
list(JOIN files "\n" listed)
file(WRITE ${list_file} "${listed}\n")
file(REMOVE ${OUT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip "--mtime=${when}" --files-from=${list_file}
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE made)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "the web archive ${OUT} could not be made")
endif()
