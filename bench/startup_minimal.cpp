// The start-up benchmark's yardstick: a minimal Qt Widgets program showing
// one dialog (a label and a button), timed to its first painted window the
// way satin is.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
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
  dialog.show();
  ReportFirstPaint(&dialog);
  return app.exec();
}
