#include "strokefont/glyph_set.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/paths.h"

namespace {

std::uint32_t Get16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t Get32(const std::uint8_t* p) { return Get16(p) << 16 | Get16(p + 2); }
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v >> 8));
  out.push_back(static_cast<std::uint8_t>(v));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}

bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// The cell number as a two-byte code for messages: cell 1 gives 0x2122, cell 94 starts the next
// row and gives 0x2221.
std::string CodeName(int cell) {
  char name[32];
  std::snprintf(name, sizeof name, "0x%02X%02X", cell / 94 + 0x21, cell % 94 + 0x21);
  return name;
}

// Walks a glyph's records from `start`: they must end with a last-record
// mark inside the data.
bool GlyphEndsInside(const std::uint8_t* data, std::size_t size, std::size_t start) {
  std::size_t p = start;
  while (p + 2 <= size) {
    const bool top0 = data[p] & 0x80, top1 = data[p + 1] & 0x80;
    if (top0 && !top1) {  // curve
      // A curve takes six bytes, so the fifth byte, which may carry the last-record mark, is read
      // after this check.
      if (p + 6 > size) return false;
      if (data[p + 4] & 0x80) return true;
      p += 6;
    } else {
      if (top0 && top1) return true;  // line, last record
      // Moves and plain lines both take two bytes and never end a glyph.
      p += 2;
    }
  }
  return false;
}

}  // namespace

// Ids come from an atomic counter, so sets made on different threads differ too. FromBytes
// constructs a set after its last check, so refused files use up no id.
CGlyphSet::CGlyphSet() : id_([] {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}()) {}

std::unique_ptr<CGlyphSet> CGlyphSet::FromBytes(std::vector<std::uint8_t> bytes,
                                                std::string* error) {
  const std::size_t n = bytes.size();
  if (n < kHeaderSize) {
    Fail(error, "file too short for a glyph-set header (" + std::to_string(n) + " bytes)");
    return nullptr;
  }
  const std::uint8_t* h = bytes.data();
  if (std::memcmp(h, kMagic, sizeof kMagic) != 0) {
    Fail(error, "not a glyph-set file (no SATINSSF signature)");
    return nullptr;
  }
  if (Get16(h + 8) != kVersion) {
    Fail(error, "unsupported glyph-set version " + std::to_string(Get16(h + 8)));
    return nullptr;
  }
  if (Get16(h + 10) != kHeaderSize) {
    Fail(error, "bad header size " + std::to_string(Get16(h + 10)));
    return nullptr;
  }
  const int em = static_cast<int>(Get16(h + 12));
  if (em < 1 || em > kMaxEm) {
    Fail(error, "em " + std::to_string(em) + " outside 1.." + std::to_string(kMaxEm));
    return nullptr;
  }
  if (Get32(h + 16) != kCodeIndexSize || Get32(h + 20) != kBankTableSize) {
    Fail(error, "bad table sizes (code index " + std::to_string(Get32(h + 16)) + ", bank table " +
                    std::to_string(Get32(h + 20)) + ")");
    return nullptr;
  }
  const std::uint32_t strokeSize = Get32(h + 24);
  if (strokeSize > kMaxStrokeDataSize) {
    Fail(error, "stroke data of " + std::to_string(strokeSize) + " bytes is larger than " +
                    std::to_string(kMaxStrokeDataSize));
    return nullptr;
  }
  // The size must match exactly: trailing bytes are refused as well as missing ones. A file
  // without stroke data is 32 + 17,672 + 32 = 17,736 bytes. The table pointers below rely on this
  // check.
  const std::uint64_t expected =
      std::uint64_t{kHeaderSize} + kCodeIndexSize + kBankTableSize + strokeSize;
  if (n != expected) {
    Fail(error, "file is " + std::to_string(n) + " bytes, the header says " +
                    std::to_string(expected));
    return nullptr;
  }
  const std::uint8_t* index = h + kHeaderSize;
  const std::uint8_t* banks = index + kCodeIndexSize;
  const std::uint8_t* data = banks + kBankTableSize;
  // Equal neighbours pass and make an empty bank. A falling entry would break the lookup below,
  // which stops at the first entry above the cell.
  for (int k = 1; k < 16; ++k) {
    if (Get16(banks + 2 * k) < Get16(banks + 2 * (k - 1))) {
      Fail(error, "bank table is not ascending at entry " + std::to_string(k));
      return nullptr;
    }
  }
  int glyphs = 0;
  for (int cell = 0; cell < 94 * 94; ++cell) {
    const std::uint32_t offset = Get16(index + 2 * cell);
    if (offset == 0 && cell != 1) continue;
    // Counts the leading entries not above the cell: with entries 100, 200, 0xFFFF and so on, cell
    // 150 lies in bank 1. The highest cell is 8,835, so an entry of 0xFFFF is never counted.
    std::uint32_t bank = 0;
    while (bank < 16 && Get16(banks + 2 * bank) <= static_cast<std::uint32_t>(cell)) ++bank;
    if (bank == 16) {
      // The engine finds no glyph here; an entry that says otherwise is
      // a broken table.
      if (offset != 0) {
        Fail(error, "glyph of " + CodeName(cell) + " lies beyond the last bank");
        return nullptr;
      }
      // Cell 1 with offset 0 is the one case that gets here.
      continue;
    }
    // Bank 2 with offset 16 starts at byte 131,088.
    const std::uint64_t start = std::uint64_t{bank} * 65536 + offset;
    if (start >= strokeSize) {
      if (cell == 1 && offset == 0) continue;  // 0x2122 without a glyph: nothing there to draw
      Fail(error, "glyph of " + CodeName(cell) + " starts at " + std::to_string(start) +
                      ", outside the stroke data (" + std::to_string(strokeSize) + " bytes)");
      return nullptr;
    }
    // The walk is bounded by the whole stroke data, not by the bank, so a glyph may run on into
    // the next bank. Offset 0 of cell 1 is walked too when data exists at its bank's start, and
    // must end properly there.
    if (!GlyphEndsInside(data, strokeSize, static_cast<std::size_t>(start))) {
      Fail(error, "glyph of " + CodeName(cell) + " has no last record inside the stroke data");
      return nullptr;
    }
    ++glyphs;
  }
  // The constructor is private, which rules out std::make_unique.
  auto set = std::unique_ptr<CGlyphSet>(new CGlyphSet);
  set->bytes_ = std::move(bytes);
  set->em_ = em;
  set->strokeSize_ = strokeSize;
  set->glyphCount_ = glyphs;
  return set;
}

std::unique_ptr<CGlyphSet> CGlyphSet::Load(const std::string& path, std::string* error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    Fail(error, "cannot read glyph set '" + path + "': " + std::strerror(errno));
    return nullptr;
  }
  // Checked before fopen, since opening a pipe could block. stat follows symbolic links, so a link
  // to a regular file is accepted.
  if (!S_ISREG(st.st_mode)) {
    Fail(error, "cannot read glyph set '" + path + "': not a regular file");
    return nullptr;
  }
  if (st.st_size > static_cast<off_t>(kMaxFileSize)) {
    Fail(error, "glyph set '" + path + "' is too large (" + std::to_string(st.st_size) +
                    " bytes)");
    return nullptr;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    Fail(error, "cannot read glyph set '" + path + "': " + std::strerror(errno));
    return nullptr;
  }
  // Read the size stat gave and a byte more, to see whether the file grew
  // since; then on to one byte more than the limit, so that a file grown
  // past it is caught by the size check.
  std::vector<std::uint8_t> bytes;
  std::size_t got = 0;
  // A file still 20,000 bytes long is asked for 20,001, comes up short and ends the loop after one
  // read. If it has grown, the buffer doubles to 40,002 and reading goes on where it stopped.
  for (std::size_t want = static_cast<std::size_t>(st.st_size) + 1;;
       want = std::min<std::size_t>(want * 2, std::size_t{kMaxFileSize} + 1)) {
    bytes.resize(want);
    got += std::fread(bytes.data() + got, 1, want - got, f);
    // The second test ends the loop once the buffer has reached its cap of kMaxFileSize + 1; from
    // there on, want would no longer grow.
    if (got < want || want > kMaxFileSize) break;
  }
  // Asked before fclose, after which the stream may not be used.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) {
    Fail(error, "cannot read glyph set '" + path + "': read error");
    return nullptr;
  }
  // Cut to what was read, because FromBytes compares the exact length with the header.
  bytes.resize(got);
  std::string why;
  auto set = FromBytes(std::move(bytes), &why);
  if (!set) Fail(error, "glyph set '" + path + "': " + why);
  return set;
}

// The sizes in the header are those of the vectors passed in, so FromBytes accepts the result only
// if the tables have the fixed sizes and valid contents.
std::vector<std::uint8_t> CGlyphSet::Serialize(int em, const std::vector<std::uint8_t>& codeIndex,
                                               const std::vector<std::uint8_t>& bankTable,
                                               const std::vector<std::uint8_t>& strokeData) {
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  Put16(out, kVersion);
  Put16(out, kHeaderSize);
  Put16(out, static_cast<std::uint32_t>(em));
  Put16(out, 0);
  Put32(out, static_cast<std::uint32_t>(codeIndex.size()));
  Put32(out, static_cast<std::uint32_t>(bankTable.size()));
  Put32(out, static_cast<std::uint32_t>(strokeData.size()));
  Put32(out, 0);
  out.insert(out.end(), codeIndex.begin(), codeIndex.end());
  out.insert(out.end(), bankTable.begin(), bankTable.end());
  out.insert(out.end(), strokeData.begin(), strokeData.end());
  return out;
}

namespace {

// The program's glyph set. It is loaded under the lock, so a caller while
// it loads waits for the load.
struct DefaultSet {
  std::mutex mutex;
  bool loaded = false;             // guarded by mutex
  std::string path;                // guarded by mutex
  std::string error;               // guarded by mutex
  std::unique_ptr<CGlyphSet> set;  // guarded by mutex
};

// A local static is built on first use, which also works for calls made while other statics are
// being initialised.
DefaultSet& Default() {
  static DefaultSet d;
  return d;
}

}  // namespace

// Does not touch the file; errors show up at the next DefaultGlyphSet call. An empty path brings
// back the search for the installed set. The old set is destroyed here, which ends the life of
// pointers to it.
void SetGlyphSetPath(const std::string& path) {
  DefaultSet& d = Default();
  std::lock_guard lock(d.mutex);
  d.path = path;
  d.loaded = false;
  d.set.reset();
  d.error.clear();
}

const CGlyphSet* DefaultGlyphSet() {
  DefaultSet& d = Default();
  std::lock_guard lock(d.mutex);
  if (d.loaded) return d.set.get();
  // Set before the attempt, so a missing or broken file is not tried again until SetGlyphSetPath
  // is called.
  d.loaded = true;
  std::string path = d.path;
  if (path.empty()) {
    const std::string dir = plat::ExecutableDirectory();
    // The program's own folder comes first. The name is appended directly, so both folder strings
    // must end with a separator.
    for (const std::string& candidate :
         {dir + kGlyphSetFileName, plat::InstalledDataDirectory() + kGlyphSetFileName}) {
      struct stat st {};
      // Existing is enough to be chosen: if this file then fails its checks, the other folder is
      // not tried.
      if (::stat(candidate.c_str(), &st) == 0) {
        path = candidate;
        break;
      }
    }
    if (path.empty()) return nullptr;  // none installed: not an error
  }
  d.set = CGlyphSet::Load(path, &d.error);
  return d.set.get();
}

std::string GlyphSetError() {
  DefaultSet& d = Default();
  std::lock_guard lock(d.mutex);
  return d.error;
}
