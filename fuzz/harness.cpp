// The fuzz harness (see harness.h): working folder, record reset, console
// redirection, the stop hook and the bookkeeping of the program's streams.
//
// fopen and fclose are wrapped at link time (-Wl,--wrap), so every stream
// the program opens while an input runs is known here.
#include "fuzz/harness.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/console.h"
#include "deck/caserec.h"
#include "shell/session.h"

namespace fs = std::filesystem;

extern "C" std::FILE* __real_fopen(const char* name, const char* mode);
extern "C" int __real_fclose(std::FILE* f);

namespace {

bool tracking = false;
std::vector<std::FILE*> streams;  // streams the program opened during the input
fs::path folder;
fs::path home;  // libFuzzer's own folder, restored after every input
std::string consoleText;
struct Kept {
  std::string name, content;
  bool present;
};
std::vector<Kept> kept;
std::FILE* devnull = nullptr;

void removeFolder() {
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(), ec);
  fs::remove_all(folder, ec);
}

void setUp() {
  if (!folder.empty()) return;
  std::string tmpl = (fs::temp_directory_path() / "l98fuzzXXXXXX").string();
  if (!mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  folder = tmpl;
  home = fs::current_path();
  std::atexit(removeFolder);
  devnull = __real_fopen("/dev/null", "w");
  con::out = devnull;
  con::stopHook = [](int status) { throw fz::Stopped{status}; };
}

}  // namespace

extern "C" std::FILE* __wrap_fopen(const char* name, const char* mode) {
  std::FILE* f = __real_fopen(name, mode);
  if (f && tracking) streams.push_back(f);
  return f;
}

extern "C" int __wrap_fclose(std::FILE* f) {
  auto it = std::find(streams.begin(), streams.end(), f);
  if (it != streams.end()) streams.erase(it);
  return __real_fclose(f);
}

namespace fz {

void file(const char* name, std::string_view content) {
  std::FILE* f = __real_fopen(name, "wb");
  if (!f) {
    std::perror(name);
    std::abort();
  }
  std::fwrite(content.data(), 1, content.size(), f);
  __real_fclose(f);
}

void keep(const char* name, std::string_view content) {
  for (const Kept& k : kept)
    if (k.name == name) return;
  kept.push_back({name, std::string(content), true});
  file(name, content);
  chmod(name, 0444);
}

Session& session() {
  // One input at a time: one session for the whole fuzzing run, reset at
  // the start of every input.
  static auto* s = new Session;
  return *s;
}

void begin(std::string_view console) {
  setUp();
  std::error_code ec;
  fs::current_path(folder, ec);
  for (Kept& k : kept) k.present = false;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    auto k = std::find_if(kept.begin(), kept.end(), [&](const Kept& x) { return x.name == name; });
    if (k != kept.end() && entry.is_regular_file(ec)) k->present = true;
    else fs::remove_all(entry.path(), ec);
  }
  for (const Kept& k : kept)
    if (!k.present) {
      file(k.name.c_str(), k.content);
      chmod(k.name.c_str(), 0444);
    }
  Session& st = session();
  st.reset();
  st.FILESM_MOD.TFILE = "default.l98";
  st.FILESM_MOD.IFILE = "default";
  if (con::in && con::in != stdin) __real_fclose(con::in);
  consoleText.assign(console);
  con::in = fmemopen(consoleText.data(), consoleText.size(), "r");
  if (!con::in) {
    std::perror("fmemopen");
    std::abort();
  }
}

void track(bool on) {
  tracking = on;
  std::error_code ec;
  if (on) fs::current_path(folder, ec);
}

bool finish(bool stopped) {
  const std::size_t left = streams.size();
  for (std::FILE* f : streams) __real_fclose(f);
  streams.clear();
  std::error_code ec;
  fs::current_path(home, ec);
  if (!stopped && left > 0) {
    std::fprintf(stderr, "==fuzz== %zu stream(s) left open by a procedure that returned\n", left);
    std::abort();
  }
  return stopped;
}

}  // namespace fz
