// In-process test fixture (see inproc.h).
#include "support/inproc.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "common/console.h"
#include "support/run.h"

namespace fs = std::filesystem;

namespace t98 {

// Records the starting folder so TearDown can return to it, then makes a unique folder: mkdtemp
// replaces the trailing XXXXXX inside tmpl's own buffer, which is why it gets tmpl.data(). The
// saved console streams are replaced by a temporary input file and a memory stream that grows buf_
// and size_. The stop hook turns a program stop into a thrown Stopped carrying the status.
void InProcess::SetUp() {
  home = fs::current_path();
  std::string tmpl = (fs::temp_directory_path() / "l98tXXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir = tmpl;
  fs::current_path(dir);
  savedIn_ = con::in;
  savedOut_ = con::out;
  con::in = std::tmpfile();
  con::out = open_memstream(&buf_, &size_);
  ASSERT_NE(con::in, nullptr);
  ASSERT_NE(con::out, nullptr);
  con::stopHook = [](int status) { throw Stopped{status}; };
}

// The hook is cleared first. Closing con::out finalizes buf_, which is only then freed. The
// streams are restored before leaving and deleting the folder, and the error_code keeps a failed
// removal from throwing.
void InProcess::TearDown() {
  con::stopHook = nullptr;
  std::fclose(con::in);
  std::fclose(con::out);
  std::free(buf_);
  con::in = savedIn_;
  con::out = savedOut_;
  fs::current_path(home);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The rewind puts the read position back at the start, so the procedures read what was just
// written.
void InProcess::type(const std::string& input) {
  std::fwrite(input.data(), 1, input.size(), con::in);
  std::rewind(con::in);
}

// buf_ and size_ are only brought up to date by a flush, so reading them without one could miss
// output.
std::string InProcess::output() {
  std::fflush(con::out);
  return std::string(buf_, size_);
}

std::vector<std::string> InProcess::outputLines() { return splitLines(output()); }

void InProcess::write(const std::string& name, const std::string& content) const {
  std::ofstream f(dir / name, std::ios::binary);
  ASSERT_TRUE(f.is_open()) << "cannot create " << name;
  f << content;
}

void InProcess::writeLines(const std::string& name,
                           const std::vector<std::string>& lines) const {
  std::string content;
  for (const std::string& l : lines) content += l + "\n";
  write(name, content);
}

std::string InProcess::read(const std::string& name) const {
  std::ifstream f(dir / name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::vector<std::string> InProcess::readLines(const std::string& name) const {
  return splitLines(read(name));
}

}  // namespace t98
