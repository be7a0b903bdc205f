// What the POSIX file layer does faster or more safely where the system allows it, one
// implementation chosen at build time: posix_fast_paths_linux.cpp (unnamed temporary files
// named through /proc, early writeback, room taken ahead, the cache let go of) or
// posix_fast_paths_portable.cpp (what any POSIX system has, emscripten included).
#pragma once

#include <sys/types.h>

namespace core::fs::fast {

// An unnamed file open for writing in the folder, which vanishes with the process if the process
// is killed before it is named; -1 where the system makes none, and the caller makes a named one.
int OpenUnnamed(int folderFd);

// Gives a file that OpenUnnamed made a name in the folder; false with errno set on failure
// (EEXIST when the name is taken).
bool NameUnnamed(int fd, int folderFd, const char* name);

// A new descriptor open for reading on the file that fd, which OpenUnnamed made, is open on,
// so that an unnamed file can be read back; -1 with errno set where the system cannot.
int ReopenForReading(int fd);

// Renames from to to in the folder only if no file or link has the name to, in one step; false
// with errno set otherwise (EEXIST when the name is taken; ENOSYS or EINVAL where the system or
// the file system has no such rename).
bool RenameNoReplaceAt(int folderFd, const char* from, const char* to);

// Starts writing a range of the file to the disk while more is being written; nothing where the
// system cannot, and the bytes wait for fsync.
void StartWriteback(int fd, off_t offset, off_t length);

// Takes room on the disk for a file to grow from its length (from) to length before a byte of it
// is overwritten: false with errno set, and the file as it was, when the disk has not the room;
// true when it has or the file system cannot say. Bytes past from may then be anything until
// the caller writes them.
bool TakeRoom(int fd, off_t from, off_t length);

// Whether SyncFileSystem can put every file of a file system on the disk in one call.
bool CanSyncFileSystem();

// Puts every written byte and name of the file system that holds the folder on the disk: false
// with errno set when it fails, or where the system has no such call.
bool SyncFileSystem(int folderFd);

// Asks the system to let go of the cached bytes of the file, whose dirty bytes are already on
// the disk: true when later reads then come from the disk.
bool LetGoOfCache(int fd);

}  // namespace core::fs::fast
