#include "cli/image_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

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

// The system's reason for the last failure, or `otherwise` when it gave none.
bool FailErrno(std::string* error, const char* otherwise = "write error") {
  return Fail(error, errno != 0 ? std::strerror(errno) : otherwise);
}

bool Write(const plat::Bitmap& bm, ImageFormat format, std::FILE* out, std::string* error) {
  errno = 0;
  const bool ok = format == ImageFormat::kPng ? WritePng(bm, out, error) : WritePpm(bm, out, error);
  if (!ok) return false;
  if (std::fflush(out) != 0 || std::ferror(out)) return FailErrno(error);
  return true;
}

// The permissions a new file gets from open(2) with 0666: the umask's.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool WritePpm(const plat::Bitmap& bm, std::FILE* out, std::string* error) {
  if (std::fprintf(out, "P6\n%d %d\n255\n", bm.width(), bm.height()) < 0) return FailErrno(error);
  std::vector<unsigned char> rgb;
  for (int y = 0; y < bm.height(); ++y) {
    RowToRgb(bm, y, rgb);
    if (std::fwrite(rgb.data(), 1, rgb.size(), out) != rgb.size()) return FailErrno(error);
  }
  return true;
}

bool WritePng(const plat::Bitmap& bm, std::FILE* out, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return Fail(error, "out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return Fail(error, "out of memory");
  }
  std::vector<unsigned char> rgb;
  if (setjmp(png_jmpbuf(png))) {
    // libpng gives up on a short write of the stream: errno says why.
    png_destroy_write_struct(&png, &info);
    return FailErrno(error);
  }
  png_init_io(png, out);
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
  return true;
}

bool WriteImageFile(const plat::Bitmap& bm, ImageFormat format, const std::string& path,
                    std::string* error) {
  if (path.empty()) return Fail(error, std::strerror(ENOENT));
  if (path == "-") return Write(bm, format, stdout, error);

  // A link is followed, so the link stays a link and its target is replaced.
  std::string target = path;
  if (char* real = realpath(path.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Fail(error, std::strerror(EISDIR));
  if (exists && !S_ISREG(st.st_mode)) {
    // A device or a pipe (/dev/null, /dev/stdout, a named pipe) cannot be
    // replaced by renaming: it takes the bytes as they come.
    File f(std::fopen(target.c_str(), "wb"));
    if (!f) return FailErrno(error);
    if (!Write(bm, format, f.get(), error)) return false;
    if (std::fclose(f.release()) != 0) return FailErrno(error);
    return true;
  }

  const std::size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + "." + base + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return FailErrno(error);
  // The mode an earlier file had, else the one a new file gets; one that
  // cannot be set is no reason to fail.
  (void)fchmod(fd, exists ? (st.st_mode & 07777) : NewFileMode());
  File f(fdopen(fd, "wb"));
  if (!f) {
    const int saved = errno;
    close(fd);
    unlink(temp.c_str());
    errno = saved;
    return FailErrno(error);
  }
  bool ok = Write(bm, format, f.get(), error);
  if (ok && fsync(fileno(f.get())) != 0) ok = FailErrno(error);
  if (std::fclose(f.release()) != 0 && ok) ok = FailErrno(error);
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = FailErrno(error);
  if (!ok) unlink(temp.c_str());
  return ok;
}
