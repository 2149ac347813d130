// Output files under temporary names, the lock of an output prefix and the
// clean-up after a signal (see staging.h).
#include "common/staging.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace fs = std::filesystem;

namespace {

// What a signal removes: the temporaries of every live staging (by count,
// a name can be staged twice only by two stagings) and the registered
// folders. Every change to it, and the making and renaming of the files
// it names, happens under the lock, so a signal never finds a temporary
// made but not yet listed, nor a rename half done.
struct Registry {
  std::mutex m;
  std::unordered_map<std::string, int> temps;
  std::vector<std::string> folders;
};
Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: the watcher may outlive statics
  return *r;
}

void unlist(Registry& r, const std::string& temp) {
  auto it = r.temps.find(temp);
  if (it != r.temps.end() && --it->second == 0) r.temps.erase(it);
}

// What the stream of `name` replaces: the regular file it names (through
// its links), or the name itself when nothing is there yet. `direct` when
// it names something a rename must not replace: a device or a pipe.
struct Target {
  std::string final;
  bool direct = false;
  int err = 0;          // the target cannot be written
  mode_t mode = 0;      // of the file replaced, 0 when none
};
Target targetOf(const std::string& name) {
  Target t{name};
  std::error_code ec;
  const fs::file_status s = fs::status(name, ec);
  if (ec || !fs::exists(s)) {
    // Nothing there, or a link to nothing: the link is replaced by the file.
    return t;
  }
  if (fs::is_directory(s)) {
    t.err = EISDIR;
    return t;
  }
  if (!fs::is_regular_file(s)) {
    t.direct = true;
    return t;
  }
  const fs::path real = fs::canonical(name, ec);
  if (!ec) t.final = real.string();
  struct stat st {};
  if (::stat(t.final.c_str(), &st) == 0) t.mode = st.st_mode & 07777;
  return t;
}

}  // namespace

std::vector<std::string> temporaryNames(const std::string& name) {
  return {name + ".part", name + ".part2"};
}

// ---- Staging --------------------------------------------------------------

// The file under a stream: its descriptor and the cause of the first write
// that failed, which the C stream's error flag does not keep.
struct Staging::Sink {
  int fd = -1;
  int err = 0;
};

namespace {

// The stream's write: the bytes written, fewer on a fault, whose cause the
// sink keeps. Never negative: the C library takes a cookie's count as the
// bytes it may drop from its buffer, and a -1 made it copy from past the end
// of a large write's data.
ssize_t sinkWrite(void* cookie, const char* buf, size_t n) {
  auto* s = static_cast<Staging::Sink*>(cookie);
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(s->fd, buf + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (s->err == 0) s->err = w < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(w);
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

Staging::Entry::Entry() = default;
Staging::Entry::Entry(Entry&&) noexcept = default;
Staging::Entry& Staging::Entry::operator=(Entry&&) noexcept = default;
Staging::Entry::~Entry() = default;

Staging::~Staging() { discard(); }

Staging::Entry* Staging::find(const std::string& name) {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &files_[it->second];
}
const Staging::Entry* Staging::find(const std::string& name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : &files_[it->second];
}

bool Staging::fail(const std::string& name, int err) {
  if (error_.empty()) error_ = name + ": cannot write the file: " + std::strerror(err);
  return false;
}

bool Staging::make(Entry& e, unsigned mode) {
  int fd = -1;
  if (e.temp.empty()) {
    fd = ::open(e.final.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } else {
    // A temporary left by a killed run, or anything else of the name, is
    // never written through: removed, and the file made new. Under the
    // registry's lock, so that a signal finds it listed.
    Registry& r = registry();
    std::lock_guard lock(r.m);
    ::unlink(e.temp.c_str());
    fd = ::open(e.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ++r.temps[e.temp];
      if (mode != 0) ::fchmod(fd, mode);
    }
  }
  if (fd < 0) return fail(e.name, errno);
  e.sink = std::make_unique<Sink>(Sink{fd, 0});
  cookie_io_functions_t io{};
  io.write = &sinkWrite;
  e.f = fopencookie(e.sink.get(), "w", io);
  return e.f || fail(e.name, errno);
}

std::FILE* Staging::open(const std::string& name, bool listed) {
  if (find(name)) {
    fail(name, EEXIST);
    return nullptr;
  }
  const Target t = targetOf(name);
  if (t.err != 0) {
    fail(name, t.err);
    return nullptr;
  }
  Entry e;
  e.name = name;
  e.final = t.final;
  if (!t.direct) e.temp = temporaryNames(t.final)[0];
  const bool made = make(e, t.mode);
  byName_[name] = files_.size();
  if (listed) order_.push_back(name);
  files_.push_back(std::move(e));
  if (!made) return nullptr;
  byStream_[files_.back().f] = files_.size() - 1;
  return files_.back().f;
}

bool Staging::has(const std::string& name) const { return find(name) != nullptr; }

std::string Staging::temporary(const std::string& name) const {
  const Entry* e = find(name);
  return e && !e->temp.empty() ? e->temp : name;
}

bool Staging::closeEntry(Entry& e) {
  if (!e.f) return true;
  byStream_.erase(e.f);
  // A write that failed set the stream's error flag and its sink's cause;
  // the last buffer goes out with the flush.
  bool ok = std::fflush(e.f) == 0 && !std::ferror(e.f);
  std::fclose(std::exchange(e.f, nullptr));  // the descriptor is the sink's
  int err = e.sink->err;
  if (::close(std::exchange(e.sink->fd, -1)) != 0 && ok) {
    ok = false;
    err = errno;
  }
  return ok || fail(e.name, err != 0 ? err : EIO);
}

bool Staging::close(std::FILE* f) {
  if (!f) return true;
  const auto it = byStream_.find(f);
  if (it == byStream_.end()) return std::fclose(f) == 0;
  return closeEntry(files_[it->second]);
}

std::FILE* Staging::scratch(const std::string& name) {
  const Entry* e = find(name);
  if (!e || e->temp.empty() || next_.f) {
    fail(name, ESPIPE);
    return nullptr;
  }
  next_ = Entry();
  next_.name = name;
  next_.final = e->final;
  next_.temp = temporaryNames(e->final)[1];
  return make(next_, 0) ? next_.f : nullptr;
}

std::FILE* Staging::adopt(const std::string& name, std::FILE* f) {
  Entry* e = find(name);
  if (!e || !f || next_.f != f) return nullptr;
  bool ok = closeEntry(*e);
  if (ok && (std::fflush(f) != 0 || std::ferror(f)))
    ok = fail(name, next_.sink->err != 0 ? next_.sink->err : EIO);
  Registry& r = registry();
  std::lock_guard lock(r.m);
  if (ok && ::rename(next_.temp.c_str(), e->temp.c_str()) != 0) ok = fail(name, errno);
  unlist(r, next_.temp);
  if (!ok) {
    closeEntry(next_);
    ::unlink(next_.temp.c_str());
    next_ = Entry();
    return nullptr;
  }
  e->f = next_.f;
  e->sink = std::move(next_.sink);
  byStream_[e->f] = byName_.at(name);
  next_ = Entry();
  return e->f;
}

bool Staging::commit() {
  bool ok = error_.empty();
  for (Entry& e : files_) ok = closeEntry(e) && ok;
  // The data reach the disk before any file takes its name: one sync of
  // each file system written (a wait per file would cost more than the
  // writing of a set of many small split files).
  std::unordered_map<std::string, const Entry*> folders;
  for (const Entry& e : files_)
    if (!e.temp.empty()) folders.emplace(fs::path(e.temp).parent_path().string(), &e);
  for (const auto& [folder, e] : folders) {
    if (!ok) break;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) ok = fail(e->name, errno);
    if (fd >= 0) ::close(fd);
  }
  if (!ok) {
    discard();
    return false;
  }
  Registry& r = registry();
  std::lock_guard lock(r.m);
  for (Entry& e : files_) {
    if (e.temp.empty()) continue;
    if (::rename(e.temp.c_str(), e.final.c_str()) != 0) {
      ok = fail(e.name, errno);
      break;
    }
    unlist(r, e.temp);
    e.temp.clear();
  }
  for (Entry& e : files_)
    if (!e.temp.empty()) {
      ::unlink(e.temp.c_str());
      unlist(r, e.temp);
    }
  files_.clear();
  byName_.clear();
  return ok;
}

void Staging::discard() {
  Registry& r = registry();
  std::lock_guard lock(r.m);
  if (next_.sink) files_.push_back(std::move(next_));
  next_ = Entry();
  for (Entry& e : files_) {
    if (e.f) std::fclose(e.f);
    if (e.sink && e.sink->fd >= 0) ::close(e.sink->fd);
    if (e.temp.empty()) continue;
    ::unlink(e.temp.c_str());
    unlist(r, e.temp);
  }
  files_.clear();
  byName_.clear();
  byStream_.clear();
}

// ---- OutputLock -----------------------------------------------------------

std::string lockName(const std::string& prefix) { return prefix + ".lock"; }

OutputLock::OutputLock(const std::string& prefix) : name_(lockName(prefix)) {
  // The lock is on the file the name holds now: a run that lets go removes
  // the file first, so a lock taken on a file no longer named is taken
  // again on the new one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
      why_ = std::strerror(errno);
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      why_ = errno == EWOULDBLOCK ? "busy" : std::strerror(errno);
      ::close(fd);
      return;
    }
    struct stat held {}, named {};
    if (::fstat(fd, &held) == 0 && ::stat(name_.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      Registry& r = registry();
      std::lock_guard lock(r.m);
      ++r.temps[name_];  // a signal removes it with the temporaries
      return;
    }
    ::close(fd);
  }
  why_ = "busy";
}

OutputLock::~OutputLock() {
  if (fd_ < 0) return;
  Registry& r = registry();
  std::lock_guard lock(r.m);
  ::unlink(name_.c_str());
  unlist(r, name_);
  ::close(fd_);
}

// ---- signals --------------------------------------------------------------

void cleanupFolder(const std::string& path, bool add) {
  Registry& r = registry();
  std::lock_guard lock(r.m);
  auto& v = r.folders;
  if (add) v.push_back(path);
  else if (auto it = std::find(v.begin(), v.end(), path); it != v.end()) v.erase(it);
}

namespace {

sigset_t endSignals() {
  sigset_t s;
  sigemptyset(&s);
  sigaddset(&s, SIGINT);
  sigaddset(&s, SIGTERM);
  return s;
}

std::atomic<bool> leaving{false};

// Waits for SIGINT or SIGTERM; on one from outside, removes what the
// registry lists and ends the program. Taking the registry's lock waits
// for a commit in progress to end: its files are then complete.
void watch() {
  const sigset_t s = endSignals();
  for (;;) {
    siginfo_t info{};
    const int sig = sigwaitinfo(&s, &info);
    if (sig < 0) continue;
    if (leaving && info.si_pid == ::getpid()) return;  // the destructor's own
    Registry& r = registry();
    r.m.lock();  // held to the end: nothing is made or renamed any more
    for (const auto& [temp, n] : r.temps) ::unlink(temp.c_str());
    std::error_code ec;
    for (const std::string& folder : r.folders) fs::remove_all(folder, ec);
    // Not through stdio: another thread may hold the stream's lock.
    const std::string say = std::string("\nluntar98: ") +
                            (sig == SIGINT ? "interrupted" : "terminated") +
                            ": the files this run was writing were removed; every file under "
                            "its own name is complete\n";
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, say.data(), say.size());
    ::_exit(128 + sig);
  }
}

}  // namespace

SignalCleanup::SignalCleanup() {
  const sigset_t s = endSignals();
  pthread_sigmask(SIG_BLOCK, &s, nullptr);
  leaving = false;
  watcher_ = std::thread(watch);
}

SignalCleanup::~SignalCleanup() {
  leaving = true;
  pthread_kill(watcher_.native_handle(), SIGTERM);
  watcher_.join();
  const sigset_t s = endSignals();
  pthread_sigmask(SIG_UNBLOCK, &s, nullptr);
}
