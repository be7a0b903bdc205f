# Build-time script: writes the web edition's text files from the profiles' facts (profiles.json,
# written by profile_facts from the profile table): for each profile its page, service worker and
# web manifest in OUT/PROGRAM/, and the front page OUT/index.html with one link per profile.
# ICON_SIZES, the sizes of the icons icon-SIZE.png beside them, comma-separated, gives the
# manifest's icons and the service worker's files.
# Usage: cmake -DFACTS=profiles.json -DSOURCE=web -DOUT=build/web -DVERSION=x.y.z
#              -DICON_SIZES=32,192,512 -P page_files.cmake
file(READ ${FACTS} facts)
string(JSON count LENGTH "${facts}")
if(count EQUAL 0)
  message(FATAL_ERROR "page_files: ${FACTS} lists no profile")
endif()
math(EXPR last "${count} - 1")
string(REPLACE "," ";" icon_sizes "${ICON_SIZES}")
if(NOT icon_sizes)
  message(FATAL_ERROR "page_files: no ICON_SIZES")
endif()
set(icon_entries "")
set(icon_files "")
foreach(size ${icon_sizes})
  list(APPEND icon_entries
       "    {\"src\": \"icon-${size}.png\", \"sizes\": \"${size}x${size}\", \"type\": \"image/png\"}")
  list(APPEND icon_files "'icon-${size}.png'")
endforeach()
list(JOIN icon_entries ",\n" ICONS)
list(JOIN icon_files ", " ICON_FILES)
set(titles "")
set(LINKS "")
foreach(i RANGE ${last})
  string(JSON PROGRAM GET "${facts}" ${i} windowProgram)
  string(JSON TITLE GET "${facts}" ${i} windowTitle)
  string(JSON EMULATOR GET "${facts}" ${i} emulatorFile)
  if(i EQUAL 0)
    set(FIRST ${PROGRAM})
  endif()
  list(APPEND titles "${TITLE}")
  string(APPEND LINKS "      <li><a href=\"${PROGRAM}/index.html\">${TITLE}</a></li>\n")
  foreach(page index.html sw.js manifest.webmanifest)
    configure_file(${SOURCE}/${page}.in ${OUT}/${PROGRAM}/${page} @ONLY)
  endforeach()
endforeach()

# "A, B and C": the titles as a sentence names them.
list(POP_BACK titles final)
if(titles)
  list(JOIN titles ", " NAMES)
  set(NAMES "${NAMES} and ${final}")
else()
  set(NAMES "${final}")
endif()
string(REGEX REPLACE "\n$" "" LINKS "${LINKS}")
configure_file(${SOURCE}/start.html.in ${OUT}/index.html @ONLY)
