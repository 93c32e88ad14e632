// The English translation keeps up with the code. lupdate, run over the
// interface's sources into a copy of i18n/satin_en.ts, finds every text
// translated and none left over; no Japanese text in those sources reaches
// the screen without passing through a translation; and every translation
// keeps its text's placeholders and mnemonic.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "japanese_text.h"

namespace {

struct Message {
  QString context, source, translation, type;
};

QList<Message> ReadTs(const QString& path) {
  QList<Message> messages;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return messages;
  QXmlStreamReader xml(&file);
  QString context;
  Message m;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) {
      if (xml.isEndElement() && xml.name() == QLatin1String("message")) messages << m;
      continue;
    }
    if (xml.name() == QLatin1String("name")) {
      context = xml.readElementText();
    } else if (xml.name() == QLatin1String("message")) {
      m = Message{context, {}, {}, {}};
    } else if (xml.name() == QLatin1String("source")) {
      m.source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      m.type = xml.attributes().value(QLatin1String("type")).toString();
      m.translation = xml.readElementText();
    }
  }
  return messages;
}

// The interface's sources, as the build lists them for lupdate.
QStringList Sources() {
  QStringList files;
  QFile list(QStringLiteral(SATIN_TRANSLATED_SOURCES));
  if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) return files;
  for (const QByteArray& line : list.readAll().split('\n'))
    if (!line.isEmpty() && !line.startsWith("-I")) files << QString::fromUtf8(line);
  return files;
}

// The places ("-I" lines included) of the sources for lupdate.
QString SourceList() { return QStringLiteral(SATIN_TRANSLATED_SOURCES); }

// The string literals of a C++ source, each with the name of the call it is
// an argument of ("" when none) and its line.
struct Literal {
  QString text, call;
  int line;
};

QList<Literal> Literals(const QString& code) {
  QList<Literal> found;
  int line = 1;
  QStringList calls;   // the identifier before each open parenthesis
  QString identifier;  // the identifier just read
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code[i];
    if (c == QLatin1Char('\n')) ++line;
    if (c == QLatin1Char('/') && i + 1 < code.size() && code[i + 1] == QLatin1Char('/')) {
      while (i < code.size() && code[i] != QLatin1Char('\n')) ++i;
      --i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < code.size() && code[i + 1] == QLatin1Char('*')) {
      const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
      const qsizetype stop = end < 0 ? code.size() : end + 2;
      line += static_cast<int>(code.mid(i, stop - i).count(QLatin1Char('\n')));
      i = stop - 1;
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QString text;
      qsizetype j = i + 1;
      for (; j < code.size() && code[j] != c; ++j) {
        if (code[j] == QLatin1Char('\\')) ++j;
        if (j < code.size()) text += code[j];
      }
      if (c == QLatin1Char('"')) found << Literal{text, calls.isEmpty() ? QString() : calls.last(), line};
      i = j;
      identifier.clear();
      continue;
    }
    if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
      // A word after a blank begins anew: "return tr(" calls tr, not
      // "returntr" (which hid the font-file texts' tr()).
      if (i > 0 && code[i - 1].isSpace()) identifier.clear();
      identifier += c;
      continue;
    }
    if (c == QLatin1Char('(')) {
      calls << identifier;
    } else if (c == QLatin1Char(')')) {
      if (!calls.isEmpty()) calls.removeLast();
    } else if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
      calls.clear();
    }
    if (!c.isSpace()) identifier.clear();
  }
  return found;
}

// A mnemonic: "&" before a character other than "&".
int Mnemonics(const QString& text) {
  int n = 0;
  for (qsizetype i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) continue;
    if (text[i + 1] != QLatin1Char('&')) ++n;
    ++i;
  }
  return n;
}

QStringList Placeholders(const QString& text) {
  QStringList found;
  static const QRegularExpression placeholder(QStringLiteral("%\\d+"));
  for (const QRegularExpressionMatch& m : placeholder.globalMatch(text)) found << m.captured();
  found.sort();
  return found;
}

}  // namespace

class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  // lupdate marks a text of the code without a translation "unfinished",
  // and a translation whose text has gone "vanished" or "obsolete".
  void lupdateFindsEveryTextTranslated() {
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("satin_en.ts"));
    QVERIFY(QFile::copy(QStringLiteral(SATIN_TS_FILE), ts));
    QFile(ts).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    QStringList args = QStringLiteral(SATIN_LUPDATE_OPTIONS).split(QLatin1Char('|'));
    args << QLatin1Char('@') + SourceList() << QStringLiteral("-ts") << ts;
    lupdate.start(QStringLiteral(SATIN_LUPDATE), args);
    QVERIFY(lupdate.waitForFinished(120000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());
    const QList<Message> messages = ReadTs(ts);
    QVERIFY(!messages.isEmpty());
    QStringList faults;
    for (const Message& m : messages)
      if (!m.type.isEmpty() || m.translation.isEmpty())
        faults << QStringLiteral("%1 \"%2\": %3").arg(m.context, m.source, m.type.isEmpty() ? "empty" : m.type);
    QVERIFY2(faults.isEmpty(),
             qPrintable("i18n/satin_en.ts is behind the code (cmake --build build --target satin_lupdate, then "
                        "translate):\n" + faults.join(QLatin1Char('\n'))));
  }

  // A Japanese text of the interface's sources is an argument of tr(),
  // QCoreApplication::translate() or a QT_TRANSLATE_NOOP (or the core's
  // SATIN_TRANSLATE_NOOP), so that lupdate sees it and the English
  // interface shows its translation.
  void japaneseTextsAreTranslatable() {
    const QStringList files = Sources();
    QVERIFY(files.size() > 10);
    const QStringList marks{"tr", "translate", "QT_TR_NOOP", "QT_TRANSLATE_NOOP", "QT_TRANSLATE_NOOP3",
                            "SATIN_TRANSLATE_NOOP"};
    QStringList faults;
    for (const QString& path : files) {
      QFile file(path);
      QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
      for (const Literal& literal : Literals(QString::fromUtf8(file.readAll())))
        if (HasJapanese(literal.text) && !marks.contains(literal.call))
          faults << QStringLiteral("%1:%2: \"%3\"").arg(path).arg(literal.line).arg(literal.text);
    }
    QVERIFY2(faults.isEmpty(), qPrintable("not translatable:\n" + faults.join(QLatin1Char('\n'))));
  }

  void translationsKeepPlaceholdersAndMnemonics_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("translation");
    for (const Message& m : ReadTs(QStringLiteral(SATIN_TS_FILE)))
      QTest::addRow("%s: %s", qPrintable(m.context), qPrintable(m.source)) << m.source << m.translation;
  }
  void translationsKeepPlaceholdersAndMnemonics() {
    QFETCH(QString, source);
    QFETCH(QString, translation);
    QVERIFY(!translation.isEmpty());
    QVERIFY2(!HasJapanese(translation), qPrintable(translation));
    QCOMPARE(Placeholders(translation), Placeholders(source));
    QVERIFY(Mnemonics(translation) <= 1);
    if (Mnemonics(source) == 1) QCOMPARE(Mnemonics(translation), 1);
  }
};

QTEST_GUILESS_MAIN(TranslationTest)
#include "translation_test.moc"
