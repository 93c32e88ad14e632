#include "platform/paths.h"

#include <unistd.h>

// The data folder relative to the programs' folder, as the build was
// configured to install them.
#ifndef SATIN_DATA_FROM_BINDIR
#define SATIN_DATA_FROM_BINDIR "../share/satin"
#endif

namespace plat {

std::string ExecutableDirectory() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "./";
  path.resize(static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string InstalledDataDirectory() {
  return ExecutableDirectory() + SATIN_DATA_FROM_BINDIR + "/";
}

}  // namespace plat
