#include "cli/image_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The bytes red, green, blue of one row.
void RowToRgb(const plat::Bitmap& bm, int y, std::vector<unsigned char>& out) {
  out.resize(static_cast<std::size_t>(bm.width()) * 3);
  const plat::Pixel* row = bm.row(y);
  for (int x = 0; x < bm.width(); ++x) {
    out[static_cast<std::size_t>(x) * 3 + 0] = static_cast<unsigned char>(row[x] >> 16);
    out[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(row[x] >> 8);
    out[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(row[x]);
  }
}

bool Fail(std::string* error, const char* what) {
  if (error) *error = what;
  return false;
}

}  // namespace

bool WritePpm(const plat::Bitmap& bm, const std::string& path, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return Fail(error, std::strerror(errno));
  std::fprintf(f.get(), "P6\n%d %d\n255\n", bm.width(), bm.height());
  std::vector<unsigned char> rgb;
  for (int y = 0; y < bm.height(); ++y) {
    RowToRgb(bm, y, rgb);
    if (std::fwrite(rgb.data(), 1, rgb.size(), f.get()) != rgb.size())
      return Fail(error, std::strerror(errno));
  }
  if (std::fclose(f.release()) != 0) return Fail(error, std::strerror(errno));
  return true;
}

bool WritePng(const plat::Bitmap& bm, const std::string& path, std::string* error) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
  if (!f) return Fail(error, std::strerror(errno));
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Fail(error, "out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Fail(error, "out of memory");
  }
  std::vector<unsigned char> rgb;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fail(error, "write error");
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(bm.width()),
               static_cast<png_uint_32>(bm.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bm.height(); ++y) {
    RowToRgb(bm, y, rgb);
    png_write_row(png, rgb.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fclose(f.release()) != 0) return Fail(error, std::strerror(errno));
  return true;
}
