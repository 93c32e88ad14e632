// Saving an option file while the file system fails: every call of the save
// path fails in turn, alone and with every call after it, and the disk fills
// up at every length. The previous file must survive each of them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/option_file.h"

namespace {

namespace fs = std::filesystem;

// Every call the save path makes, and the error each one fails with when a
// test makes it fail.
const std::map<std::string, int> kCallErrors = {
    {"realpath", ENOMEM}, {"stat", EIO},   {"mkstemp", ENOSPC}, {"fchmod", EPERM}, {"open", EIO},
    {"read", EIO},        {"write", ENOSPC}, {"lseek", EIO},      {"ftruncate", EIO}, {"fsync", EIO},
    {"close", EIO},       {"rename", EIO},   {"unlink", EBUSY},
};

// The system's calls, logged, failing where a rule says so, on a disk that
// may be nearly full.
class FaultyFileSystem {
 public:
  struct Rule {
    std::string call;    // empty: any call
    int from = 1;        // the first call (counted over all calls) the rule hits
    int error = 0;
    bool every = false;  // every call from there on, not just that one
  };

  FaultyFileSystem() { SaveFileCalls() = Calls(); }
  ~FaultyFileSystem() { SaveFileCalls() = SystemFileCalls(); }

  std::vector<Rule> rules;
  // Calls interrupted before they do anything, every other time they are
  // made: the first time, the third, ...
  std::set<std::string> interrupted;
  // Bytes a file may still grow by beyond the size it had when it was
  // opened; negative: no limit.
  long long freeBytes = -1;
  std::vector<std::string> log;      // the calls made, in order
  std::set<std::string> failed;      // the calls that were made to fail, ever
  std::set<std::string> failedNow;   // ... since the last Reset
  std::set<int> open;                // descriptors not yet closed

  void Reset() {
    log.clear();
    open.clear();
    made_.clear();
    failedNow.clear();
  }

 private:
  // The error the call fails with, or 0 to let it through.
  int Enter(const std::string& name) {
    log.push_back(name);
    const int n = static_cast<int>(log.size());
    if (interrupted.count(name) && made_[name]++ % 2 == 0) return EINTR;
    for (const Rule& r : rules) {
      if (!r.call.empty() && r.call != name) continue;
      if (n == r.from || (r.every && n > r.from)) {
        failed.insert(name);
        failedNow.insert(name);
        return r.error;
      }
    }
    return 0;
  }

  template <class R, class... A>
  std::function<R(A...)> Wrap(const char* name, std::function<R(A...)> real, R failure) {
    return [this, name, real, failure](A... args) -> R {
      if (const int e = Enter(name)) {
        errno = e;
        return failure;
      }
      return real(args...);
    };
  }

  void Opened(int fd) {
    if (fd < 0) return;
    open.insert(fd);
    struct stat st {};
    limits_[fd] = fstat(fd, &st) == 0 ? st.st_size : 0;
  }

  OptionFileCalls Calls() {
    const OptionFileCalls sys = SystemFileCalls();
    OptionFileCalls c;
    c.realpath = Wrap<char*, const char*, char*>("realpath", sys.realpath, nullptr);
    c.stat = Wrap<int, const char*, struct ::stat*>("stat", sys.stat, -1);
    c.fchmod = Wrap<int, int, mode_t>("fchmod", sys.fchmod, -1);
    c.read = Wrap<ssize_t, int, void*, std::size_t>("read", sys.read, -1);
    c.lseek = Wrap<off_t, int, off_t, int>("lseek", sys.lseek, -1);
    c.ftruncate = Wrap<int, int, off_t>("ftruncate", sys.ftruncate, -1);
    c.fsync = Wrap<int, int>("fsync", sys.fsync, -1);
    c.rename = Wrap<int, const char*, const char*>("rename", sys.rename, -1);
    c.unlink = Wrap<int, const char*>("unlink", sys.unlink, -1);
    const auto mkstemp = Wrap<int, char*>("mkstemp", sys.mkstemp, -1);
    c.mkstemp = [this, mkstemp](char* pattern) {
      const int fd = mkstemp(pattern);
      Opened(fd);
      return fd;
    };
    const auto openFile = Wrap<int, const char*, int>("open", sys.open, -1);
    c.open = [this, openFile](const char* path, int flags) {
      const int fd = openFile(path, flags);
      Opened(fd);
      return fd;
    };
    const auto closeFile = Wrap<int, int>("close", sys.close, -1);
    c.close = [this, closeFile](int fd) {
      const int result = closeFile(fd);
      // A close that fails has released the descriptor all the same: the
      // failure is the test's, the descriptor the system's.
      if (result != 0) ::close(fd);
      open.erase(fd);
      return result;
    };
    const auto write = Wrap<ssize_t, int, const void*, std::size_t>("write", sys.write, -1);
    c.write = [this, write](int fd, const void* buffer, std::size_t size) -> ssize_t {
      if (freeBytes >= 0) {
        // A full disk: the write stops short where the room ends, and the
        // next one fails.
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const long long room = limits_[fd] + freeBytes - at;
        if (room <= 0) {
          log.push_back("write");
          errno = ENOSPC;
          return -1;
        }
        size = std::min<std::size_t>(size, static_cast<std::size_t>(room));
      }
      return write(fd, buffer, size);
    };
    return c;
  }

  std::map<int, long long> limits_;
  std::map<std::string, int> made_;
};

class SaveFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("satin-save-faults-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    record_.m_strCaption = "new caption";
    record_.m_nAntiType = 2;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Target() const { return (dir_ / "option.dat").string(); }
  // The previous file: longer than the new one, so that a new text written
  // over it and not cut shows.
  void PutOld() const { std::ofstream(Target(), std::ios::binary) << old_; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string NewText() const {
    const std::string other = (dir_ / "expected.dat").string();
    EXPECT_TRUE(SaveOptionFile(other, record_));
    std::string text = Read(other);
    fs::remove(other);
    return text;
  }
  // The folder's entries other than the target.
  std::vector<std::string> Strays() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename() != "option.dat") names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path dir_;
  COptionItem record_;
  const std::string old_ = "<caption>=\"the previous caption, longer than the new one\"\r\n" +
                           std::string(600, '#') + "\r\n<anti-type>=\"1\"\r\n";
};

// How the folder and the file stand when the save begins.
struct Situation {
  const char* what;
  bool exists;                                // a previous file is there
  std::vector<FaultyFileSystem::Rule> given;  // failures that make the situation
  // The file is written in place: at once, or after a new file was written
  // beside it and could not replace it.
  enum { kNo, kAtOnce, kAfterNewFile } inPlace = kNo;
};

const Situation kSituations[] = {
    {"over an existing file", true, {}},
    {"a new file", false, {}},
    {"in place: the folder takes no new file", true, {{"mkstemp", 1, EACCES, true}}, Situation::kAtOnce},
    {"in place: the folder replaces no file of another owner", true, {{"rename", 1, EPERM, true}},
     Situation::kAfterNewFile},
};

// Each call of each situation's save fails in turn: once, and then again
// with every call after it failing too (a device that has gone). A failed
// save returns false, says why, keeps the previous file byte for byte (or
// makes none), leaves no temporary file behind where it could remove it,
// and closes every descriptor it opened.
TEST_F(SaveFaults, EveryCallFailsInTurn) {
  const std::string newText = NewText();
  FaultyFileSystem fsys;
  int runs = 0;
  for (const Situation& s : kSituations) {
    // The save without further failures: which calls it makes.
    if (s.exists) PutOld();
    fsys.rules = s.given;
    fsys.Reset();
    ASSERT_TRUE(SaveOptionFile(Target(), record_)) << s.what;
    ASSERT_EQ(Read(Target()), newText) << s.what;
    ASSERT_TRUE(Strays().empty()) << s.what;
    const std::vector<std::string> calls = fsys.log;
    fs::remove(Target());
    // Where the new text begins to go into the file itself.
    std::optional<std::size_t> firstInPlaceWrite;
    if (s.inPlace != Situation::kNo) {
      const auto open = std::find(calls.begin(), calls.end(), "open");
      firstInPlaceWrite = static_cast<std::size_t>(std::find(open, calls.end(), "write") - calls.begin());
    }

    for (std::size_t i = 0; i < calls.size(); ++i) {
      const std::string& call = calls[i];
      bool given = false;
      for (const auto& r : s.given) given |= r.call == call;
      if (given) continue;  // fails already
      const int error = kCallErrors.at(call);
      for (bool everyAfter : {false, true}) {
        const std::string what = std::string(s.what) + ": " + call + " (call " + std::to_string(i + 1) + ")" +
                                 (everyAfter ? " and every call after it" : "") + " fails";
        SCOPED_TRACE(what);
        ++runs;
        if (s.exists) PutOld();
        fsys.rules = s.given;
        fsys.rules.push_back({call, static_cast<int>(i + 1), error, false});
        if (everyAfter) fsys.rules.push_back({"", static_cast<int>(i + 2), EIO, true});
        fsys.Reset();
        std::string why;
        const bool saved = SaveOptionFile(Target(), record_, &why);
        EXPECT_TRUE(fsys.open.empty());
        // A temporary file stays only where its removal failed.
        if (!fsys.failedNow.count("unlink")) { EXPECT_TRUE(Strays().empty()); }
        EXPECT_LE(Strays().size(), 1u);
        // A mode that cannot be set does not stop the save, nor does a
        // temporary file that cannot be removed before the file is written
        // in place.
        if (!everyAfter && (call == "fchmod" || (call == "unlink" && s.inPlace != Situation::kNo))) {
          EXPECT_TRUE(saved);
          EXPECT_EQ(Read(Target()), newText);
        } else {
          EXPECT_FALSE(saved);
          EXPECT_FALSE(why.empty());
          if (!everyAfter) { EXPECT_EQ(why, std::strerror(error)); }
          // With every call after the first failure failing as well, a file
          // written in place cannot be given back its old text once the new
          // one has begun to go in: the one loss writing in place can suffer.
          const bool mayLose = everyAfter && firstInPlaceWrite && i > *firstInPlaceWrite;
          if (s.exists && !mayLose) { EXPECT_EQ(Read(Target()), old_); }
          if (!s.exists) { EXPECT_FALSE(fs::exists(Target())); }
        }
        for (const std::string& stray : Strays()) fs::remove(dir_ / stray);
        fs::remove(Target());
      }
    }
  }
  // Every call of the save path failed at least once.
  std::set<std::string> all;
  for (const auto& [call, error] : kCallErrors) all.insert(call);
  EXPECT_EQ(fsys.failed, all);
  std::cout << runs << " saves with failing calls\n";
}

// A disk that fills up: the write of the new text stops short at every
// length, over an existing file, for a new file and in place. The previous
// file stays; in place the blocks it holds are overwritten and given back.
TEST_F(SaveFaults, FullDisk) {
  const std::string newText = NewText();
  FaultyFileSystem fsys;
  for (const Situation& s : kSituations) {
    for (long long room = 0; room < static_cast<long long>(newText.size()); room += 7) {
      SCOPED_TRACE(std::string(s.what) + ", room for " + std::to_string(room) + " bytes");
      if (s.exists) PutOld();
      fsys.rules = s.given;
      fsys.freeBytes = room;
      fsys.Reset();
      std::string why;
      const bool saved = SaveOptionFile(Target(), record_, &why);
      EXPECT_TRUE(fsys.open.empty());
      EXPECT_TRUE(Strays().empty());
      // In place the new text, shorter than the old one, fits the blocks
      // the file has.
      if (s.inPlace == Situation::kAtOnce) {
        EXPECT_TRUE(saved);
        EXPECT_EQ(Read(Target()), newText);
        continue;
      }
      EXPECT_FALSE(saved);
      EXPECT_EQ(why, std::strerror(ENOSPC));
      if (s.exists) {
        EXPECT_EQ(Read(Target()), old_);
      } else {
        EXPECT_FALSE(fs::exists(Target()));
      }
      fs::remove(Target());
    }
  }
  // In place with a new text longer than the old one: the part beyond the
  // old length finds no room, and the old text goes back.
  const std::string shortOld = "<anti-type>=\"1\"\r\n";
  for (const Situation& s : kSituations) {
    if (s.inPlace == Situation::kNo) continue;
    SCOPED_TRACE(s.what);
    std::ofstream(Target(), std::ios::binary) << shortOld;
    fsys.rules = s.given;
    fsys.freeBytes = 10;
    fsys.Reset();
    EXPECT_FALSE(SaveOptionFile(Target(), record_));
    EXPECT_EQ(Read(Target()), shortOld);
    EXPECT_TRUE(fsys.open.empty());
    EXPECT_TRUE(Strays().empty());
  }
}

// An interrupted call before anything happened is made again: the save
// goes through.
TEST_F(SaveFaults, InterruptedCallsAreMadeAgain) {
  const std::string newText = NewText();
  FaultyFileSystem fsys;
  for (const Situation& s : kSituations) {
    if (!s.exists) continue;
    // The calls of the save without interruptions.
    PutOld();
    fsys.rules = s.given;
    fsys.interrupted.clear();
    fsys.Reset();
    ASSERT_TRUE(SaveOptionFile(Target(), record_));
    const std::vector<std::string> clean = fsys.log;
    for (const char* call : {"read", "write", "fsync", "close"}) {
      if (std::count(clean.begin(), clean.end(), call) == 0) continue;
      SCOPED_TRACE(std::string(s.what) + ": " + call + " interrupted");
      PutOld();
      fsys.rules = s.given;
      fsys.interrupted = {call};
      fsys.Reset();
      std::string why;
      EXPECT_TRUE(SaveOptionFile(Target(), record_, &why)) << why;
      EXPECT_EQ(Read(Target()), newText);
      EXPECT_TRUE(fsys.open.empty());
      EXPECT_TRUE(Strays().empty());
      // Each interrupted call was made again, but close: an interrupted
      // close has released its descriptor, which is never closed twice.
      const auto made = std::count(fsys.log.begin(), fsys.log.end(), call);
      const auto before = std::count(clean.begin(), clean.end(), call);
      if (std::string(call) == "close") {
        EXPECT_EQ(made, before);
      } else {
        EXPECT_EQ(made, 2 * before);
      }
    }
  }
}

}  // namespace
