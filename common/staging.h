// Output files that appear whole or not at all. A Staging writes each file
// under a temporary name in the folder of its own name (NAME.part) and
// gives every file its name together in commit(), once the run that wrote
// them has ended without a fault; a staging that is not committed removes
// its temporaries, so the files of an earlier run stay as they were.
//
// Also here: the lock of an output prefix (OutputLock), and the removal of
// every temporary and private folder when SIGINT or SIGTERM ends the
// program (SignalCleanup).
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class Staging {
 public:
  Staging() = default;
  ~Staging();  // discards what was not committed
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  // Opens the stream of the file `name` (once: a name opened before is
  // refused). The stream writes NAME.part, made afresh (a file or link of
  // that name is removed first); commit() renames it onto
  // `name`, or onto the regular file `name` links to, with the mode of the
  // file it replaces. A name that is a device or a pipe (or links to one)
  // cannot be replaced: its stream writes it directly. Null when the file
  // cannot be made: error() says why. A file not `listed` (one emptied as
  // stale) is left out of names().
  std::FILE* open(const std::string& name, bool listed = true);
  // Whether `name` was opened since the staging began.
  bool has(const std::string& name) const;
  // Closes the stream `f` of a file of this staging now, checking that
  // every write reached the file; false (error() says which and why) when
  // one did not. commit() still gives the file its name. A stream that is
  // not the staging's is just closed.
  bool close(std::FILE* f);
  // The temporary name the stream of `name` writes (`name` itself when it
  // is written directly).
  std::string temporary(const std::string& name) const;
  // Writing a file anew from its own text: scratch(name) opens a second
  // temporary of `name` (null for a file written directly, which cannot
  // be read back); adopt(name, f) makes what that stream `f` wrote the
  // file's text, closing the first stream (checked) and returning `f` as
  // the file's stream, or null (and the second temporary removed) on a
  // failure.
  std::FILE* scratch(const std::string& name);
  std::FILE* adopt(const std::string& name, std::FILE* f);

  // Closes every stream (checked), writes each file to the disk and gives
  // the files their names in the order they were opened. False when
  // a write, a close or a rename failed: error() names the file and the
  // cause, and no file takes its name (a rename that fails half way leaves
  // the earlier names renamed).
  bool commit();
  // Removes every temporary and forgets the files.
  void discard();
  // "NAME: cannot write the file: cause" of the first failure. A failure
  // is kept: a staging that failed commits nothing.
  const std::string& error() const { return error_; }

  // The names of the listed files, in the order they were opened.
  const std::vector<std::string>& names() const { return order_; }

  // The file under a stream (staging.cpp).
  struct Sink;

 private:
  struct Entry {
    Entry();
    Entry(Entry&&) noexcept;
    Entry& operator=(Entry&&) noexcept;
    ~Entry();
    std::string name;   // as given
    std::string final;  // what the temporary replaces
    std::string temp;   // empty: written directly
    std::unique_ptr<Sink> sink;
    std::FILE* f = nullptr;
  };
  Entry* find(const std::string& name);
  const Entry* find(const std::string& name) const;
  bool fail(const std::string& name, int err);
  // The file of e and its stream.
  bool make(Entry& e, unsigned mode);
  bool closeEntry(Entry& e);

  std::vector<Entry> files_;
  Entry next_;  // the file a scratch() stream writes
  std::unordered_map<std::string, std::size_t> byName_;
  std::unordered_map<std::FILE*, std::size_t> byStream_;
  std::vector<std::string> order_;
  std::string error_;
};

// The temporary names a staging may write for the file `name` (when it is
// no link): NAME.part, and NAME.part2 while a file is written again.
std::vector<std::string> temporaryNames(const std::string& name);

// An advisory lock on the output prefix PREFIX, held through the lock file
// PREFIX.lock (made when missing, removed when the lock is let go): a
// second run on the same prefix finds it held and refuses.
class OutputLock {
 public:
  explicit OutputLock(const std::string& prefix);
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;
  // Whether this run holds the lock.
  bool held() const { return fd_ >= 0; }
  // Why it is not held: "busy" when another run holds it, else the cause.
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  std::string why_;
  int fd_ = -1;
};
// The lock file of an output prefix.
std::string lockName(const std::string& prefix);

// While one exists, SIGINT and SIGTERM (from outside) end the program with
// status 130 or 143 after removing every temporary of a live Staging and
// every folder registered with cleanupFolder, saying so on standard error.
// The signals are blocked in the creating thread and the threads it starts
// later; a thread of its own waits for them. Create it before any other
// thread.
class SignalCleanup {
 public:
  SignalCleanup();
  ~SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;

 private:
  std::thread watcher_;
};

// A folder (with everything in it) that a signal removes; registered while
// it exists (TempDir).
void cleanupFolder(const std::string& path, bool add);
