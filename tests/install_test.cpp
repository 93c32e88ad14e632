// satin installed as a packager installs it: into a staging folder
// (DESTDIR) under another prefix than the build's, run from there, moved,
// and packaged as a .deb.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "glyph_set_builder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string out;  // standard output and standard error
};

Outcome Shell(const std::string& command, const fs::path& dir) {
  const fs::path log = dir / "log.txt";
  const int raw = std::system(("(" + command + ") >" + log.string() + " 2>&1").c_str());
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  fs::remove(log);
  return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The tags of the warnings and errors in appstreamcli's report, lines such as
// "W: org.example.satin:12: tag-name detail" (infos, "I:", do not count).
std::set<std::string> ValidatorFaults(const std::string& report) {
  static const std::regex kFault(R"(^\s*[EW]: \S+ ([a-z0-9][a-z0-9-]*))");
  std::set<std::string> tags;
  std::istringstream lines(report);
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, m, kFault)) tags.insert(m[1]);
  return tags;
}

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("satin-install-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The files every install has, below the prefix.
const char* const kInstalled[] = {
    "bin/satin-render",
    "share/man/man1/satin-render.1.gz",
#ifdef SATIN_GUI_INSTALLED
    "bin/satin",
    "share/man/man1/satin.1.gz",
    "share/applications/" SATIN_APP_ID ".desktop",
    "share/metainfo/" SATIN_APP_ID ".metainfo.xml",
    "share/icons/hicolor/16x16/apps/satin.png",
    "share/icons/hicolor/24x24/apps/satin.png",
    "share/icons/hicolor/32x32/apps/satin.png",
    "share/icons/hicolor/48x48/apps/satin.png",
    "share/icons/hicolor/64x64/apps/satin.png",
    "share/icons/hicolor/128x128/apps/satin.png",
    "share/icons/hicolor/256x256/apps/satin.png",
#endif
#ifdef SATIN_STROKEGEN_INSTALLED
    "bin/satin-strokegen",
    "share/man/man1/satin-strokegen.1.gz",
#endif
#ifdef SATIN_GLYPH_SET_INSTALLED
    "share/satin/satin-gothic.ssf",
#endif
    "share/doc/satin/LICENSE",
};

TEST_F(Install, IntoAStagingFolderAndRunFromThere) {
  const fs::path stage = dir_ / "stage";
  const Outcome install =
      Shell("DESTDIR=" + stage.string() +
                " " CMAKE_COMMAND " --install " SATIN_BUILD_DIR " --prefix /opt/satin",
            dir_);
  ASSERT_EQ(install.status, 0) << install.out;
  const fs::path prefix = stage / "opt/satin";
  for (const char* file : kInstalled) EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  EXPECT_EQ(ReadAll(prefix / "share/icons/hicolor/256x256/apps/satin.png").substr(1, 3), "PNG");

#ifdef SATIN_GUI_INSTALLED
  const Outcome desktop = Shell(
      "desktop-file-validate " + (prefix / "share/applications/" SATIN_APP_ID ".desktop").string(),
      dir_);
  EXPECT_EQ(desktop.status, 0) << desktop.out;
  EXPECT_EQ(desktop.out, "");
  const Outcome metainfo =
      Shell("appstreamcli validate --no-net " +
                (prefix / "share/metainfo/" SATIN_APP_ID ".metainfo.xml").string(),
            dir_);
  // appstreamcli 1.0 (Debian 13) fails a desktop application without a home
  // page (warning url-homepage-missing), and only a real URL silences it.
  // satin has no public home page yet, so that one warning is accepted, and
  // a failed validation must be explained by it alone. (appstreamcli 0.16,
  // on Debian 12, does not ask for a home page.)
  const std::set<std::string> faults = ValidatorFaults(metainfo.out);
  for (const std::string& tag : faults) EXPECT_EQ(tag, "url-homepage-missing") << metainfo.out;
  if (faults.empty()) {
    EXPECT_EQ(metainfo.status, 0) << metainfo.out;
  }
  // The GUI answers --version without a screen.
  const Outcome version = Shell(
      "env -u DISPLAY -u WAYLAND_DISPLAY " + (prefix / "bin/satin").string() + " --version", dir_);
  EXPECT_EQ(version.status, 0) << version.out;
  EXPECT_EQ(version.out, "satin " SATIN_VERSION "\n");
  const Outcome guiMan = Shell("zcat " + (prefix / "share/man/man1/satin.1.gz").string(), dir_);
  EXPECT_NE(guiMan.out.find("option-file"), std::string::npos) << guiMan.out;
#endif
  const Outcome man = Shell("zcat " + (prefix / "share/man/man1/satin-render.1.gz").string(), dir_);
  EXPECT_NE(man.out.find("0x00BBGGRR"), std::string::npos) << man.out;
  EXPECT_NE(man.out.find("ストロークフォント"), std::string::npos);

  // The installed satin-render finds the stroke font's glyph set in the
  // installed data, wherever the tree is: staged, and moved once more.
  const fs::path glyphs = prefix / "share/satin/satin-gothic.ssf";
#ifndef SATIN_GLYPH_SET_INSTALLED
  // No glyph set is made by this build: put a small one where it would go.
  testutil::GlyphSetBuilder builder;
  builder.glyphs[0x2422] = testutil::Records(  // あ: a square with a cross
      {testutil::Move(10, 10), testutil::Line(110, 10), testutil::Line(110, 110),
       testutil::Line(10, 110), testutil::Line(10, 10), testutil::Move(10, 60),
       testutil::Line(110, 60, true)});
  {
    fs::create_directories(glyphs.parent_path());
    const auto bytes = builder.Bytes();
    std::ofstream(glyphs, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
#endif
  const std::string settings =
      " --fontface='*ストロークフォント*' --caption='あああ' --font-size=400"
      " --line-level=30 --size 160x60";
  const Outcome given = Shell(SATIN_RENDER + settings + " --stroke-font " + glyphs.string() +
                                  " -o " + (dir_ / "given.ppm").string(),
                              dir_);
  ASSERT_EQ(given.status, 0) << given.out;
  const std::string expected = ReadAll(dir_ / "given.ppm");
  const Outcome blank = Shell(SATIN_RENDER " --fontface=IPAGothic --caption=' ' --size 160x60 -o " +
                                  (dir_ / "blank.ppm").string(),
                              dir_);
  ASSERT_EQ(blank.status, 0) << blank.out;
  EXPECT_NE(expected, ReadAll(dir_ / "blank.ppm")) << "the stroke font drew nothing";

  auto runInstalled = [&](const fs::path& root) {
    const Outcome r = Shell(
        (root / "bin/satin-render").string() + settings + " -o " + (dir_ / "found.ppm").string(),
        dir_);
    EXPECT_EQ(r.status, 0) << root << "\n" << r.out;
    EXPECT_EQ(r.out, "") << root << ": no warning, the glyph set is found";
    EXPECT_EQ(ReadAll(dir_ / "found.ppm"), expected) << root;
  };
  runInstalled(prefix);
  fs::rename(prefix, dir_ / "moved");
  runInstalled(dir_ / "moved");
}

TEST_F(Install, DebianPackage) {
#ifdef SATIN_SANITIZED
  GTEST_SKIP() << "a package is made from the normal build";
#endif
  const Outcome pack =
      Shell("cd " SATIN_BUILD_DIR " && " CPACK_COMMAND " -G DEB -B " + dir_.string(), dir_);
  ASSERT_EQ(pack.status, 0) << pack.out;
  const fs::path deb = dir_ / ("satin_" SATIN_VERSION "_" +
                               Shell("dpkg --print-architecture | tr -d '\\n'", dir_).out + ".deb");
  ASSERT_TRUE(fs::is_regular_file(deb)) << pack.out;

  const Outcome contents = Shell("dpkg-deb -c " + deb.string(), dir_);
  ASSERT_EQ(contents.status, 0) << contents.out;
  for (const char* file : kInstalled)
    EXPECT_NE(contents.out.find(std::string("./usr/") + file + "\n"), std::string::npos)
        << file << "\n"
        << contents.out;

  const Outcome depends = Shell("dpkg-deb -f " + deb.string() + " Depends", dir_);
  ASSERT_EQ(depends.status, 0) << depends.out;
  for (const char* package : {
           "libc6",
           "libfreetype6",
           "libfontconfig1",
           "libpng16-16",
           "fonts-ipafont-gothic",
#ifdef SATIN_GUI_INSTALLED
           "libqt6widgets6",
#endif
       })
    EXPECT_NE(depends.out.find(package), std::string::npos) << package << " in " << depends.out;
}

}  // namespace
