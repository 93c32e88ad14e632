// satin chooses its interface's language from Qt's reading of the locale;
// satin-render, without Qt, from the same environment variables. The two
// rules agree for every setting of them here: each row runs this program
// again under those variables, which prints both choices.
#include <QCoreApplication>
#include <QLocale>
#include <QProcess>
#include <QTest>
#include <cstdio>
#include <cstring>

#include "app/ui_language.h"
#include "platform/ui_language.h"

namespace {

const char* Name(UiLanguage language) { return language == UiLanguage::kEnglish ? "English" : "Japanese"; }

}  // namespace

class LanguageRuleTest : public QObject {
  Q_OBJECT

 private slots:
  void qtAndTheCoreChooseAlike_data() {
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcMessages");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("chosen");
    const QString en = "English", ja = "Japanese";
    QTest::newRow("nothing set") << "" << "" << "" << "" << ja;
    QTest::newRow("LANG English") << "" << "" << "en_US.UTF-8" << "" << en;
    QTest::newRow("LANG British") << "" << "" << "en_GB.UTF-8" << "" << en;
    QTest::newRow("LANG Japanese") << "" << "" << "ja_JP.UTF-8" << "" << ja;
    QTest::newRow("LANG German") << "" << "" << "de_DE.UTF-8" << "" << ja;
    QTest::newRow("LANG C") << "" << "" << "C" << "" << ja;
    QTest::newRow("LANG POSIX") << "" << "" << "POSIX" << "" << ja;
    QTest::newRow("LANG C.UTF-8") << "" << "" << "C.UTF-8" << "" << ja;
    QTest::newRow("C.UTF-8, LANGUAGE English") << "" << "" << "C.UTF-8" << "en" << en;
    QTest::newRow("C, LANGUAGE English") << "" << "" << "C" << "en" << ja;
    QTest::newRow("LANGUAGE English alone") << "" << "" << "" << "en" << ja;
    QTest::newRow("German, LANGUAGE German then English") << "" << "" << "de_DE.UTF-8" << "de:en" << en;
    QTest::newRow("Japanese, LANGUAGE French then English") << "" << "" << "ja_JP.UTF-8" << "fr:en" << en;
    QTest::newRow("English, LANGUAGE Japanese") << "" << "" << "en_US.UTF-8" << "ja" << ja;
    QTest::newRow("LANGUAGE French only") << "" << "" << "fr_FR.UTF-8" << "fr" << ja;
    QTest::newRow("LC_ALL C over English") << "C" << "" << "en_US.UTF-8" << "" << ja;
    QTest::newRow("LC_ALL English over Japanese") << "en_US.UTF-8" << "" << "ja_JP.UTF-8" << "" << en;
    QTest::newRow("LC_MESSAGES English over Japanese") << "" << "en_US.UTF-8" << "ja_JP.UTF-8" << "" << en;
    QTest::newRow("LC_MESSAGES C over English") << "" << "C" << "en_US.UTF-8" << "" << ja;
    QTest::newRow("LC_ALL English, LANGUAGE Japanese") << "en_US.UTF-8" << "" << "ja_JP.UTF-8" << "ja" << ja;
  }

  void qtAndTheCoreChooseAlike() {
    QFETCH(QString, lcAll);
    QFETCH(QString, lcMessages);
    QFETCH(QString, lang);
    QFETCH(QString, language);
    QFETCH(QString, chosen);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const std::pair<const char*, QString> vars[] = {
        {"LC_ALL", lcAll}, {"LC_MESSAGES", lcMessages}, {"LANG", lang}, {"LANGUAGE", language}};
    for (const auto& [name, value] : vars) {
      env.remove(QString::fromLatin1(name));
      if (!value.isEmpty()) env.insert(QString::fromLatin1(name), value);
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    QCOMPARE(out, QStringLiteral("qt=%1 core=%1").arg(chosen));
  }
};

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--print") == 0) {
    QCoreApplication app(argc, argv);
    std::printf("qt=%s core=%s\n", Name(ChooseUiLanguage(QLocale::system())), Name(plat::UiLanguageOfEnvironment()));
    return 0;
  }
  QCoreApplication app(argc, argv);
  LanguageRuleTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "language_rule_test.moc"
