// satin: the application shows its main dialog and ends when it closes.
#include <QAccessible>
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/first_paint.h"
#include "app/font_file_opener.h"
#include "app/startup.h"
#include "app/ui_language.h"
#include "app/velour_dlg.h"
#include "platform/font_file.h"
#include "settings/option_file.h"
#include "strokefont/glyph_set.h"

namespace {

struct CommandLine {
  QCommandLineOption strokeFont{
      QStringLiteral("stroke-font"),
      QStringLiteral("Use the stroke font's glyph set in <file> instead of the installed one."),
      QStringLiteral("file")};
  QCommandLineOption fontFile{
      QStringLiteral("font-file"),
      QStringLiteral("Add the faces of the font file <file> (TrueType, OpenType, a collection "
                     "of them, WOFF or WOFF2; not Type 1 or another format) to the font list "
                     "and draw with the first of them. May be given more than once."),
      QStringLiteral("file")};

  void Configure(QCommandLineParser& parser) const {
    parser.setApplicationDescription(QStringLiteral(
        "Shows how text looks under satin's anti-aliasing algorithms.\n"
        "Starts with the settings of option-file when one is given, else with those\n"
        "of the default option file: option.dat beside the program when it is there,\n"
        "else $XDG_CONFIG_HOME/satin/option.dat (~/.config/satin/option.dat)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(strokeFont);
    parser.addOption(fontFile);
    parser.addPositionalArgument(QStringLiteral("option-file"),
                                 QStringLiteral("The option file to start with."),
                                 QStringLiteral("[option-file]"));
  }
};

void SetNames() {
  QCoreApplication::setOrganizationName(QStringLiteral("satin"));
  QCoreApplication::setApplicationName(QStringLiteral("satin"));
  QCoreApplication::setApplicationVersion(QStringLiteral(SATIN_VERSION));
}

// Whether the arguments ask only for the help or the version, which need
// no screen.
bool AsksForInformation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help" || arg == "-?" || arg == "--help-all" || arg == "-v" ||
        arg == "--version")
      return true;
  }
  return false;
}

// Whether windows reach a screen someone sees: not on Qt's platforms that
// draw into memory only.
bool HasScreen() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine commandLine;
  SetNames();
  if (AsksForInformation(argc, argv)) {
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    commandLine.Configure(parser);
    parser.process(core);  // prints the help or the version and exits
  }

  // The locale Qt sets first is set here already, so that it does not
  // change under fontconfig as the start-up's threads read its files.
  std::setlocale(LC_ALL, "");
  // The faces the dialog asks for first are matched while Qt starts
  // (fontconfig's configuration alone is milliseconds of work), and the
  // installed glyph set is read, unless the command line may name another.
  StartFontMatches();
  if (!MayNameGlyphSet(argc, argv)) StartGlyphSet();

  // The dialogs follow the desktop's scale (QT_ENABLE_HIGHDPI_SCALING=0
  // turns that off); the display and the views render at their size in
  // device pixels, so rendered pixels stay one to one at any scale.
  QApplication app(argc, argv);
  // Returning from main ends the start-up's threads before Qt's.
  struct WaitAtEnd {
    ~WaitAtEnd() { WaitForStartup(); }
  } waitAtEnd;
  // Qt's accessibility bridge connects to the session bus now, as the
  // dialog's first accessibility update would: without a bus that is when
  // Qt's D-Bus thread forks (app/startup.h), and the fork is then over before
  // the icon images start.
  QAccessible::isActive();
  StartIconImages();
  SetNames();
  QGuiApplication::setDesktopFileName(QStringLiteral(SATIN_APP_ID));

  QCommandLineParser parser;
  commandLine.Configure(parser);
  // Qt ends the program in process() for a command line it refuses, the
  // help and the version: the start-up's threads end first.
  if (!parser.parse(QCoreApplication::arguments()) || parser.isSet(QStringLiteral("help")) ||
      parser.isSet(QStringLiteral("help-all")) || parser.isSet(QStringLiteral("version")))
    WaitForStartup();
  parser.process(app);
  const QStringList files = parser.positionalArguments();
  if (files.size() > 1) {
    std::fprintf(stderr, "satin: more than one option file: '%s' and '%s' (try --help)\n",
                 files[0].toLocal8Bit().constData(), files[1].toLocal8Bit().constData());
    return 2;
  }
  if (parser.isSet(commandLine.strokeFont))
    SetGlyphSetPath(parser.value(commandLine.strokeFont).toStdString());
  // The interface speaks the user's language where it can: English under an
  // English locale, Japanese otherwise, the standard dialogs included.
  if (!InstallTranslators(ChooseUiLanguage(QLocale::system())))
    std::fprintf(stderr, "satin: the English translation is missing; the interface is Japanese\n");
  // The user's font files: one that cannot be used ends the program, as a
  // bad argument does. They change the faces the font matches find.
  if (parser.isSet(commandLine.fontFile)) WaitForFontMatches();
  std::vector<plat::CheckedFontFile> fontFiles;
  for (const QString& path : parser.values(commandLine.fontFile)) {
    plat::CheckedFontFile file;
    if (plat::AddFontFile(QFile::encodeName(path).toStdString(), &file) != plat::FontFileProblem::kNone) {
      std::fprintf(stderr, "satin: cannot use font file '%s': %s\n", path.toLocal8Bit().constData(),
                   plat::FontFileProblemText(file).c_str());
      // Started from a launcher, nobody reads standard error: the user is
      // told in a window too, where there is a screen to show it on.
      if (HasScreen())
        QMessageBox::critical(nullptr, CFontFileOpener::ProblemTitle(), CFontFileOpener::ProblemMessage(path, file));
      return 2;
    }
    fontFiles.push_back(std::move(file));
  }
  StartGlyphSet();

  // The option file given on the command line replaces the default one; one
  // that cannot be read leaves the built-in defaults.
  std::optional<COptionItem> start;
  if (!files.isEmpty()) {
    const std::string path = files[0].toLocal8Bit().toStdString();
    COptionItem record;
    std::string why;
    if (!LoadOptionFile(path, record, &why))
      std::fprintf(stderr,
                   "satin: cannot read option file '%s': %s; starting with the default settings\n",
                   path.c_str(), why.c_str());
    start = record;
  }

  // The dialog is the program's one application window; closing it ends
  // the program. Its display and dialog font are made from the matches,
  // its display and font list take the glyph set.
  WaitForFontMatches();
  const CGlyphSet* glyphSet = WaitForGlyphSet();
  CVelourDlg dialog(nullptr, {}, start);
  if (!glyphSet && !GlyphSetError().empty())
    std::fprintf(stderr, "satin: %s; the stroke font is not offered\n", GlyphSetError().c_str());
  if (!fontFiles.empty()) dialog.FontFiles()->Show(fontFiles);
  QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
  dialog.show();
  ReportFirstPaint(&dialog);
  app.exec();
  return 0;
}
