// Whole files read and written safely: a file is replaced by writing a
// temporary file beside it and renaming that over it, so that a crash or a
// full disk leaves the old file or the new one, never a cut one; and a file
// to be read is first checked to be a regular file of a sane size, so that
// a directory, a FIFO or a device (/dev/zero) is refused instead of read
// for ever.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Replaces the file `name` by `content`. A symbolic link is followed, so
// the file it names is replaced and the link stays; a name that stands for
// anything but a regular file (a device, a folder) is refused. Returns an
// empty text on success, else why it failed ("No space left on device");
// the old file is then untouched and no temporary file is left.
std::string replaceFile(const std::string& name, std::string_view content);

// Why a file cannot be read as a text input: empty when `name` is a
// regular file of at most maxBytes bytes; else "no such file", "is a
// directory", "is not a regular file" or "is larger than N bytes".
std::string notReadable(const std::string& name, std::uintmax_t maxBytes);
