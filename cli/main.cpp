// satin-render: renders satin's text display without a window.
#include <cstdio>
#include <cstring>

namespace {

void PrintUsage(std::FILE* out) {
  std::fputs(
      "Usage: satin-render [--option FILE] [--set KEY=VALUE]... [--size WxH] [--dpi N]\n"
      "                    [--save-option FILE] -o OUT\n"
      "Renders satin's text display with the settings of an option file and writes\n"
      "it as PNG or PPM.\n"
      "\n"
      "  --help     show this help and exit\n"
      "  --version  show the version and exit\n",
      out);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      PrintUsage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("satin-render %s\n", SATIN_VERSION);
      return 0;
    }
  }
  std::fprintf(stderr, "satin-render: rendering is not available yet (try --help)\n");
  return 2;
}
