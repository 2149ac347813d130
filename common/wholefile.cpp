// Whole files read and written safely (see wholefile.h).
#include "common/wholefile.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The file a name finally stands for: links followed (a relative target
// is relative to the link's folder), at most a few deep.
fs::path target(fs::path p) {
  std::error_code ec;
  for (int depth = 0; depth < 16 && fs::is_symlink(p, ec); ++depth) {
    const fs::path t = fs::read_symlink(p, ec);
    if (ec) break;
    p = t.is_absolute() ? t : p.parent_path() / t;
  }
  return p;
}

}  // namespace

std::string replaceFile(const std::string& name, std::string_view content) {
  const fs::path file = target(name);
  // Only a regular file is replaced: the rename would put a file in place
  // of a device (/dev/full) or fail on a folder.
  std::error_code ec;
  const fs::file_status s = fs::status(file, ec);
  if (fs::exists(s) && !fs::is_regular_file(s)) return "is not a regular file";
  std::string tmpl = file.string() + ".XXXXXX";
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) return std::strerror(errno);
  std::FILE* f = fdopen(fd, "w");
  if (!f) {
    const int e = errno;
    close(fd);
    std::remove(tmpl.c_str());
    return std::strerror(e);
  }
  // mkstemp makes the file private; the file it replaces keeps the usual
  // permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  // The first failure's reason is the one reported.
  int e = 0;
  auto failed = [&e] {
    if (e == 0) e = errno != 0 ? errno : EIO;
  };
  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), f) != content.size()) failed();
  if (std::fflush(f) != 0) failed();
  if (std::fclose(f) != 0) failed();
  if (e == 0 && std::rename(tmpl.c_str(), file.c_str()) != 0) failed();
  if (e != 0) {
    std::remove(tmpl.c_str());
    return std::strerror(e);
  }
  return {};
}

std::string notReadable(const std::string& name, std::uintmax_t maxBytes) {
  std::error_code ec;
  const fs::file_status s = fs::status(name, ec);
  if (ec || !fs::exists(s)) return "no such file";
  if (fs::is_directory(s)) return "is a directory";
  if (!fs::is_regular_file(s)) return "is not a regular file";
  const std::uintmax_t size = fs::file_size(name, ec);
  if (ec) return "cannot be read";
  if (size > maxBytes) return "is larger than " + std::to_string(maxBytes) + " bytes";
  return {};
}
