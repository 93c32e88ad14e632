// satin-strokegen run as a user runs it (the ways it refuses to start; a
// whole set takes too long for a test).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell and checks what a caller sees: exit status, standard
// output and standard error. Each run sends both streams to temporary files, reads them back into
// an Outcome and deletes them. One test goes through command lines that must be refused, the other
// through the two options that print and succeed.
struct Outcome {
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The shell splits args at spaces, so a value containing a space would need its own quotes. The
// process id keeps test processes running side by side off each other's files; runs within one
// process reuse the names and so must follow one another.
Outcome RunStrokegen(const std::string& args) {
  const fs::path base =
      fs::temp_directory_path() / ("satin-strokegen-cli-" + std::to_string(getpid()));
  const std::string command = std::string(SATIN_STROKEGEN) + " " + args + " >" + base.string() +
                              ".out 2>" + base.string() + ".err";
  const int raw = std::system(command.c_str());
  // -1 matches no expected status, so a run that did not exit normally fails its check.
  Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(base.string() + ".out"),
            ReadAll(base.string() + ".err")};
  fs::remove(base.string() + ".out");
  fs::remove(base.string() + ".err");
  return o;
}

TEST(StrokegenCli, ExitCodesAndMessages) {
  const std::string out = (fs::temp_directory_path() / "satin-strokegen-never.ssf").string();
  struct Case {
    std::string args;
    // 2 for a command line that is itself wrong, 1 for a well-formed one naming a folder or font
    // that is not there.
    int status;
    const char* says;  // in the error output
  } cases[] = {
      {"", 2, "no output file"},
      {"-o " + out + " --size 10", 2, "--size"},
      {"-o " + out + " --size 256x", 2, "--size"},
      {"-o " + out + " --tolerance abc", 2, "--tolerance"},
      {"-o " + out + " --tolerance 0", 2, "--tolerance"},
      {"-o " + out + " -j 0", 2, "--jobs"},
      {"-o " + out + " --bogus", 2, "--bogus"},
      {"-o " + out + " extra", 2, "extra"},
      {"-o", 2, "needs a value"},
      {"-o /no/such/folder/set.ssf", 1, "/no/such/folder"},
      {"-o " + out + " --font /no/such/font.ttf", 1, "/no/such/font.ttf"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunStrokegen(c.args);
    EXPECT_EQ(o.status, c.status) << c.args << "\n" << o.err;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(o.err.rfind("satin-strokegen: ", 0), 0u) << c.args << "\n" << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << "\n" << o.err;
    EXPECT_FALSE(fs::exists(out)) << c.args;
  }
}

TEST(StrokegenCli, HelpExplainsTheReport) {
  const Outcome help = RunStrokegen("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* word :
       {"--output", "--font", "--size", "--tolerance", "--jobs", "--quiet", "drawn", "fills",
        "covered", "outside"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  const Outcome version = RunStrokegen("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("satin-strokegen ", 0), 0u) << version.out;
}

}  // namespace
