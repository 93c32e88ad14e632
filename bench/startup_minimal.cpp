// The start-up benchmark's yardstick: a minimal Qt Widgets program showing
// one dialog (a label and a button), timed to its first painted window the
// way satin is. `--size WxH` gives the dialog that size: a larger window
// takes the X server longer to show, whatever the program.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "app/first_paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Minimal"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(QStringLiteral("A minimal dialog."), &dialog));
  auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  layout->addWidget(close);
  QObject::connect(&dialog, &QDialog::finished, &app, &QCoreApplication::quit);
  const QStringList args = app.arguments();
  if (const qsizetype at = args.indexOf(QStringLiteral("--size")); at > 0 && at + 1 < args.size()) {
    const QStringList wh = args[at + 1].split(QLatin1Char('x'));
    if (wh.size() == 2) dialog.resize(wh[0].toInt(), wh[1].toInt());
  }
  dialog.show();
  ReportFirstPaint(&dialog);
  return app.exec();
}
