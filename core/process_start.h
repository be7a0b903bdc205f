// What every program does first, before it opens any file.
#pragma once

namespace core {

// Opens the null device on any of standard input, output and error that the program was started
// without, so that no file the program opens later gets one of their numbers and takes in what
// is meant for the terminal; and makes a write beyond the file-size limit fail with an error
// instead of ending the process.
void PrepareProcess();

}  // namespace core
