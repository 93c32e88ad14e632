#include "platform/font_bytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <set>

namespace plat {

FontBytes::~FontBytes() {
  if (mapped_) munmap(const_cast<unsigned char*>(data_), size_);
}

// What this unit keeps, with the lock that guards it: fonts are made on more
// than one thread.
class FontBytesStore {
 public:
  static FontBytesStore& Get() {
    static FontBytesStore store;
    return store;
  }

  std::shared_ptr<const FontBytes> Load(const std::string& path) {
    const std::lock_guard hold(lock_);
    if (auto it = kept_.find(path); it != kept_.end()) return it->second;
    if (auto it = files_.find(path); it != files_.end()) {
      if (auto live = it->second.lock()) return live;
    }
    auto file = std::make_shared<FontBytes>();
    if (whole_.count(path)) {
      std::string detail;
      if (ReadFontFile(path, file->read_, detail) != FontReadProblem::kNone) return nullptr;
      file->data_ = file->read_.data();
      file->size_ = file->read_.size();
    } else if (!Map(path, *file)) {
      return nullptr;
    }
    files_[path] = file;
    return file;
  }

  void Forget(const std::string& path, bool readWhole, std::shared_ptr<const FontBytes> kept = nullptr) {
    const std::lock_guard hold(lock_);
    kept_.erase(path);
    if (kept) kept_.emplace(path, std::move(kept));
    if (readWhole) {
      whole_.insert(path);
    } else {
      whole_.erase(path);
    }
    files_.erase(path);
    forgotten_.push_back(path);
    forgottenCount_.store(forgotten_.size());
  }

  static std::shared_ptr<const FontBytes> Make(std::vector<unsigned char> data) {
    auto file = std::make_shared<FontBytes>();
    file->read_ = std::move(data);
    file->data_ = file->read_.data();
    file->size_ = file->read_.size();
    return file;
  }

  std::vector<std::string> ForgottenSince(std::size_t& seen) {
    // Most calls find nothing new: no lock for them.
    if (forgottenCount_.load() == seen) return {};
    const std::lock_guard hold(lock_);
    std::vector<std::string> paths(forgotten_.begin() + static_cast<std::ptrdiff_t>(std::min(seen, forgotten_.size())),
                                   forgotten_.end());
    seen = forgotten_.size();
    return paths;
  }

 private:
  static bool Map(const std::string& path, FontBytes& file) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) <= static_cast<std::uint64_t>(std::numeric_limits<long>::max())) {
      const auto size = static_cast<std::size_t>(st.st_size);
      void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
      if (mapped != MAP_FAILED) {
        file.data_ = static_cast<const unsigned char*>(mapped);
        file.size_ = size;
        file.mapped_ = true;
      }
    }
    close(fd);
    return file.data_ != nullptr;
  }

  std::mutex lock_;
  std::map<std::string, std::weak_ptr<FontBytes>> files_;  // guarded by lock_
  std::set<std::string> whole_;                            // guarded by lock_: the paths read whole
  std::map<std::string, std::shared_ptr<const FontBytes>> kept_;  // guarded by lock_: KeepFontBytes's
  std::vector<std::string> forgotten_;                     // guarded by lock_
  std::atomic<std::size_t> forgottenCount_{0};             // forgotten_.size(), read without the lock
};

FontReadProblem ReadFontFile(const std::string& path, std::vector<unsigned char>& data, std::string& detail) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    detail = std::strerror(errno);
    return errno == ENOENT || errno == ENOTDIR ? FontReadProblem::kMissing : FontReadProblem::kUnreadable;
  }
  if (S_ISDIR(st.st_mode)) return FontReadProblem::kFolder;
  // A device or a pipe could be read for ever.
  if (!S_ISREG(st.st_mode)) return FontReadProblem::kNotAFile;
  if (st.st_size > kMaxFontFileBytes) return FontReadProblem::kTooLarge;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    detail = std::strerror(errno);
    return FontReadProblem::kUnreadable;
  }
  // Read to the end, which may have moved since stat: a byte more than
  // stat said, to see the end at once; past the limit, no further.
  data.assign(static_cast<std::size_t>(st.st_size) + 1, 0);
  std::size_t size = 0;
  for (;;) {
    if (size == data.size()) data.resize(std::min(size * 2, static_cast<std::size_t>(kMaxFontFileBytes) + 1));
    const ssize_t n = read(fd, data.data() + size, data.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      detail = std::strerror(errno);
      close(fd);
      return FontReadProblem::kUnreadable;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
    if (size > static_cast<std::size_t>(kMaxFontFileBytes)) {
      close(fd);
      return FontReadProblem::kTooLarge;
    }
  }
  close(fd);
  data.resize(size);
  return size == 0 ? FontReadProblem::kEmpty : FontReadProblem::kNone;
}

std::shared_ptr<const FontBytes> LoadFontBytes(const std::string& path) { return FontBytesStore::Get().Load(path); }

void ReadFontBytesWhole(const std::string& path) { FontBytesStore::Get().Forget(path, true); }

void ForgetFontBytes(const std::string& path) { FontBytesStore::Get().Forget(path, false); }

std::shared_ptr<const FontBytes> MakeFontBytes(std::vector<unsigned char> data) {
  return FontBytesStore::Make(std::move(data));
}

void KeepFontBytes(const std::string& path, std::shared_ptr<const FontBytes> bytes) {
  FontBytesStore::Get().Forget(path, true, std::move(bytes));
}

std::vector<std::string> ForgottenFontPaths(std::size_t& seen) { return FontBytesStore::Get().ForgottenSince(seen); }

}  // namespace plat
