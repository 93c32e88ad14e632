// Glyph-set files: the stroke font's tables as one small binary file, and
// the loader that checks a file completely before the engine may use it.
//
// File layout (every number big-endian, as the engine's tables are):
//
//   offset  size   field
//   0       8      magic "SATINSSF"
//   8       2      version: 1
//   10      2      header size: 32
//   12      2      em: the design square in font units, 1..4096
//   14      2      reserved, 0
//   16      4      code index size in bytes: 17,672 (94 x 94 entries of 2)
//   20      4      bank table size in bytes: 32 (16 entries of 2)
//   24      4      stroke data size in bytes: 0..16 x 65,536 + 65,536
//   28      4      reserved, 0
//   32             code index, then bank table, then stroke data; the file
//                  ends exactly after the stroke data.
//
// The code index holds, per JIS X 0208 cell n = (row - 0x21) x 94 +
// (cell - 0x21), the offset of the glyph's first record within its bank;
// 0 means no glyph, except for 0x2122 (cell 1), whose glyph may start at
// offset 0. The bank table holds 16 ascending cell numbers: the bank of cell
// n is the number of leading entries <= n (entries that no cell reaches are
// 0xFFFF); a glyph starts at bank x 65,536 + offset in the stroke data.
//
// Stroke records are 2 or 6 bytes; the top bits of the first two bytes give
// the kind (00 move, 10 curve of three points, 01 line, 11 line and last
// record); a curve whose fifth byte has its top bit set is the last record.
// The low 7 bits of each byte are a coordinate 0..127: x, then y upwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CGlyphSet {
 public:
  static constexpr char kMagic[8] = {'S', 'A', 'T', 'I', 'N', 'S', 'S', 'F'};
  static constexpr std::uint16_t kVersion = 1;
  static constexpr std::uint32_t kHeaderSize = 32;
  static constexpr std::uint32_t kCodeIndexSize = 94 * 94 * 2;
  static constexpr std::uint32_t kBankTableSize = 16 * 2;
  static constexpr int kMaxEm = 4096;
  // Glyphs start within 16 banks of 64 KiB; the last glyph's records may run
  // on into one more bank.
  static constexpr std::uint32_t kMaxStrokeDataSize = 17 * 65536;
  // Nothing larger is read.
  static constexpr std::uint32_t kMaxFileSize =
      kHeaderSize + kCodeIndexSize + kBankTableSize + kMaxStrokeDataSize;

  // Checks a file's bytes; null with a message saying what is wrong when
  // any check fails.
  static std::unique_ptr<CGlyphSet> FromBytes(std::vector<std::uint8_t> bytes,
                                              std::string* error);
  // Reads and checks a file. Refuses what is not a regular file or is larger
  // than kMaxFileSize.
  static std::unique_ptr<CGlyphSet> Load(const std::string& path, std::string* error);

  // The file's bytes of a set made from tables (used by the generator and
  // the tests); no checks.
  static std::vector<std::uint8_t> Serialize(int em, const std::vector<std::uint8_t>& codeIndex,
                                             const std::vector<std::uint8_t>& bankTable,
                                             const std::vector<std::uint8_t>& strokeData);

  // Different for every set loaded in the process: a key for caches of
  // what is drawn from it.
  std::uint64_t Id() const { return id_; }
  int Em() const { return em_; }
  const std::uint8_t* CodeIndex() const { return bytes_.data() + kHeaderSize; }
  const std::uint8_t* BankTable() const { return CodeIndex() + kCodeIndexSize; }
  const std::uint8_t* StrokeData() const { return BankTable() + kBankTableSize; }
  std::size_t StrokeDataSize() const { return strokeSize_; }
  // Glyphs in the set (codes whose lookup finds a glyph).
  int GlyphCount() const { return glyphCount_; }

 private:
  CGlyphSet();

  std::uint64_t id_;
  std::vector<std::uint8_t> bytes_;
  int em_ = 0;
  std::size_t strokeSize_ = 0;
  int glyphCount_ = 0;
};

// The glyph set the program uses: the file given with SetGlyphSetPath, else
// the one installed with the program (beside it in a build, or in the
// installed data folder, plat::InstalledDataDirectory()). Loaded once, by
// the first caller (others wait for it); null when there is none, or when
// it cannot be used: GlyphSetError() then says why (it is empty when no set
// is installed and none was given). Any thread.
const CGlyphSet* DefaultGlyphSet();
void SetGlyphSetPath(const std::string& path);
std::string GlyphSetError();
// The installed glyph set's file name.
inline constexpr const char* kGlyphSetFileName = "satin-gothic.ssf";
