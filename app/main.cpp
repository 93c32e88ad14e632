// satin: the application shows its main dialog and ends when it closes.
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/velour_dlg.h"

int main(int argc, char** argv) {
  // satin shows rendered pixels one to one: no scaling of the whole
  // interface on high-density screens, unless the user asks for it.
  if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("satin"));
  QApplication::setApplicationName(QStringLiteral("satin"));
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
