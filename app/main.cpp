// satin: the application shows its main dialog and ends when it closes.
#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

#include "app/velour_dlg.h"
#include "strokefont/glyph_set.h"

int main(int argc, char** argv) {
  // The dialogs follow the desktop's scale (QT_ENABLE_HIGHDPI_SCALING=0
  // turns that off); the display and the views render at their size in
  // device pixels, so rendered pixels stay one to one at any scale.
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("satin"));
  QApplication::setApplicationName(QStringLiteral("satin"));
  QApplication::setApplicationVersion(QStringLiteral(SATIN_VERSION));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Shows how text looks under satin's anti-aliasing algorithms."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption strokeFont(
      QStringLiteral("stroke-font"),
      QStringLiteral("Use the stroke font's glyph set in <file> instead of the installed one."),
      QStringLiteral("file"));
  parser.addOption(strokeFont);
  parser.process(app);
  if (parser.isSet(strokeFont)) SetGlyphSetPath(parser.value(strokeFont).toStdString());
  if (!DefaultGlyphSet() && !GlyphSetError().empty())
    std::fprintf(stderr, "satin: %s; the stroke font is not offered\n", GlyphSetError().c_str());
  // The interface is Japanese, the standard dialogs included.
  QTranslator qtJapanese;
  if (qtJapanese.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtJapanese);
  // The dialog is the program's one application window; closing it ends
  // the program.
  CVelourDlg dialog;
  QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
  dialog.show();
  app.exec();
  return 0;
}
