/*
 * Packs encoded glyphs into one run of bytes cut into 64 KiB banks, and saves bytes to disk in one
 * step. LayOutGlyphSet walks the cells in order and fills the data, the offset of each glyph
 * within its bank and the cell at which each further bank opens. The tables may be half filled
 * when it fails, so they count only after it returns true.
 */
#include "strokefont/generator/glyph_set_layout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kCells = 94 * 94;
constexpr std::size_t kBanks = 16;
constexpr std::size_t kBankSize = 65536;
// Glyphs start in the 16 banks; the last one may run on into one more.
constexpr std::size_t kMaxData = (kBanks + 1) * kBankSize;
constexpr std::size_t kCell2122 = 1;

// What 0x2122 draws when it has no glyph of its own: a pen movement of
// length 0 at the bottom-left of the cell, which the round pen does not
// draw.
constexpr std::uint8_t kInvisibleGlyph[] = {0x00, 0x00, 0x80, 0x80};

// Keeps just the low 16 bits of value. Offsets stay below 65536 because a new bank is opened
// first, and cell numbers end at 8835.
void Put16(std::vector<std::uint8_t>& table, std::size_t entry, std::size_t value) {
  table[2 * entry] = static_cast<std::uint8_t>(value >> 8);
  table[2 * entry + 1] = static_cast<std::uint8_t>(value);
}

}  // namespace

bool LayOutGlyphSet(const std::vector<std::vector<std::uint8_t>>& glyphs, GlyphSetTables* tables,
                    std::string* error) {
  if (glyphs.size() != kCells) {
    *error = "a glyph set has 94 x 94 cells, not " + std::to_string(glyphs.size());
    return false;
  }
  tables->codeIndex.assign(2 * kCells, 0);
  // Unused entries read 0xFFFF, which is above the last cell number, so no cell reaches them.
  tables->bankTable.assign(2 * kBanks, 0xFF);
  std::vector<std::uint8_t>& data = tables->strokeData;
  data.clear();
  // Cell 1 without a glyph lies in bank 0: only a glyph can open a bank.
  if (glyphs[kCell2122].empty())
    data.assign(std::begin(kInvisibleGlyph), std::end(kInvisibleGlyph));

  std::size_t bank = 0;
  for (std::size_t cell = 0; cell < kCells; ++cell) {
    const std::vector<std::uint8_t>& glyph = glyphs[cell];
    if (glyph.empty()) continue;
    if (data.size() >= (bank + 1) * kBankSize) {
      const std::size_t next = data.size() / kBankSize;
      if (next >= kBanks) {
        *error = "the glyphs do not fit in " + std::to_string(kBanks) + " banks of 64 KiB (" +
                 std::to_string(data.size()) + " bytes before cell " + std::to_string(cell) + ")";
        return false;
      }
      // Entry k holds the first cell beyond bank k. With 65540 bytes before cell 500, entry 0
      // becomes 500 and that glyph gets offset 4. A glyph longer than a bank can skip one, and
      // then several entries name the same cell.
      for (std::size_t k = bank; k < next; ++k) Put16(tables->bankTable, k, cell);
      bank = next;
    }
    if (data.size() == bank * kBankSize && cell != kCell2122) data.insert(data.end(), 2, 0);
    Put16(tables->codeIndex, cell, data.size() - bank * kBankSize);
    data.insert(data.end(), glyph.begin(), glyph.end());
    if (data.size() > kMaxData) {
      *error = "the glyph of cell " + std::to_string(cell) + " runs past the last bank";
      return false;
    }
  }
  return true;
}

bool WriteFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes,
                        std::string* error) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *error = "cannot create a file beside '" + path + "': " + std::strerror(errno);
    return false;
  }
  // mkstemp creates the file readable by its owner alone.
  int failure = ::fchmod(fd, 0644) == 0 ? 0 : errno;
  for (std::size_t done = 0; failure == 0 && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n == 0)
      failure = EIO;
    else if (errno != EINTR)
      failure = errno;
  }
  // Some write errors show up only at close, so its result counts too; an earlier error is kept as
  // the reason.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temp.c_str());
    *error = "cannot write '" + path + "': " + std::strerror(failure);
    return false;
  }
  return true;
}
