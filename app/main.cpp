// satin: the application runs its main dialog and ends when it closes.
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
  // The pictures and icons are compiled into the GUI library, where nothing
  // refers to them: register them before the dialog needs them.
  Q_INIT_RESOURCE(satin);
  QApplication::setOrganizationName(QStringLiteral("satin"));
  QApplication::setApplicationName(QStringLiteral("satin"));
  // The interface is Japanese, the standard dialogs included.
  QTranslator qtJapanese;
  if (qtJapanese.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtJapanese);
  CVelourDlg dialog;
  dialog.exec();
  return 0;
}
