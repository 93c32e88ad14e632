// The satin program's command line, run as a user runs it.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Starts the built program as a child process and judges it from outside, by its exit code and by
// what it prints. Runs that end by themselves are rows of one table, which answersAndExits() goes
// through. The start that stays up has its own test, which has to end the program itself. Both use
// the environment from Offscreen(), so no display is needed.
class SatinProgramTest : public QObject {
  Q_OBJECT

  static QProcessEnvironment Offscreen() {
    // setProcessEnvironment() replaces the whole environment, so the caller's variables are copied
    // first. insert() then overrides a platform that the caller has set.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
  }

 private slots:
  void answersAndExits_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");  // on standard output or standard error
    QTest::newRow("help") << QStringList{"--help"} << 0 << "[option-file]";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "--stroke-font <file>";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "satin " SATIN_VERSION "\n";
    QTest::newRow("two files") << QStringList{"a.dat", "b.dat"} << 2
                               << "satin: more than one option file: 'a.dat' and 'b.dat'";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 1 << "Unknown option 'bogus'";
    QTest::newRow("help on font files") << QStringList{"--help"} << 0 << "--font-file <file>";
    // A font file that cannot be used ends the program before its window opens.
    QTest::newRow("missing font file") << QStringList{"--font-file", "/nonexistent/font.ttf"} << 2
                                       << "satin: cannot use font file '/nonexistent/font.ttf': there is no such file\n";
    QTest::newRow("font file not a file") << QStringList{"--font-file=/dev/null"} << 2
                                          << "satin: cannot use font file '/dev/null': it is not a regular file\n";
  }
  void answersAndExits() {
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, says);
    QProcess satin;
    satin.setProcessEnvironment(Offscreen());
    satin.start(QStringLiteral(SATIN_PROGRAM), args);
    // False after 30 seconds, or when the program could not start.
    QVERIFY(satin.waitForFinished(30000));
    QCOMPARE(satin.exitStatus(), QProcess::NormalExit);
    QCOMPARE(satin.exitCode(), status);
    // The streams are joined, so a row does not tell which of them carried its text.
    const QString out =
        QString::fromUtf8(satin.readAllStandardOutput() + satin.readAllStandardError());
    QVERIFY2(out.contains(says), qPrintable(out));
  }

  // An option file that cannot be read: said on standard error, then the
  // window opens with the default settings.
  void unreadableOptionFileStillStarts() {
    QTemporaryDir dir;
    QProcess satin;
    satin.setProcessEnvironment(Offscreen());
    const QString missing = dir.filePath(QStringLiteral("missing.dat"));
    satin.start(QStringLiteral(SATIN_PROGRAM), {missing});
    QVERIFY(satin.waitForStarted());
    const QString expected = "satin: cannot read option file '" + missing +
                             "': No such file or directory; starting with the default settings\n";
    QString err;
    // The message may arrive in pieces, so it is gathered over at most 300 waits of 100 ms, about
    // 30 seconds. An early exit of the program ends the loop too.
    for (int i = 0; i < 300 && !err.contains(expected) && satin.state() == QProcess::Running; ++i) {
      satin.waitForReadyRead(100);
      err += QString::fromUtf8(satin.readAllStandardError());
    }
    QVERIFY2(err.contains(expected), qPrintable(err));
    // qWait() runs the event loop, through which QProcess notices an exit; a plain sleep would
    // leave state() stale.
    QTest::qWait(500);
    QCOMPARE(satin.state(), QProcess::Running);  // the dialog is up
    satin.kill();
    satin.waitForFinished();
  }
};

QTEST_GUILESS_MAIN(SatinProgramTest)
#include "satin_program_test.moc"
