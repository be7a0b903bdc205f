# Writes a text file with CR LF line ends, for the Windows archive: Notepad and other Windows
# programs show the lines as lines.
# Usage: cmake -DIN=FILE -DOUT=FILE [-DPREFIX=FILE] -P crlf_text.cmake   (PREFIX goes first)
set(text "")
if(DEFINED PREFIX)
  file(READ "${PREFIX}" text)
endif()
file(READ "${IN}" body)
string(APPEND text "${body}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUT}" "${text}")
