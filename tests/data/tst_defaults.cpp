/*
 * Checks the settings store behind Defaults by comparing what its calls return with what the INI
 * file on disk holds. Before each test or data row, init() resets the config home, so a Defaults
 * made afterwards finds no leftovers. Most tests put a file or an odd object at filePath() or at
 * the .lock path beside it, call readers and writers, then look at the file system again. The
 * helper read() turns the typed readers into comparable variants. SettingsLog must be made after
 * the setup and before the calls whose log lines are counted.
 */
#include "ConfigHome.h"
#include "Defaults.h"
#include "MissingTool.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QLockFile>

#include <cmath>
#include <ctime>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

enum class Reader { text, integer, boolean, number, data, textList, textDictionary };
// Kept by hand in step with the enum: a reader added above but not here would be left out of the
// absent-key and cross-reader checks without any compile error.
constexpr Reader allReaders[] = {Reader::text, Reader::integer,  Reader::boolean,       Reader::number,
                                 Reader::data, Reader::textList, Reader::textDictionary};

// A reader's result as a variant: invalid when the reader refuses the value.
QVariant read(const Defaults &defaults, Reader reader, const QString &key)
{
    // An empty optional becomes an invalid QVariant, while a present but empty value stays valid.
    // So "key=" read as text gives a valid empty string, and the same line read as an integer
    // gives an invalid variant.
    auto wrap = [](const auto &value) { return value ? QVariant::fromValue(*value) : QVariant(); };
    switch (reader) {
    case Reader::text:
        return wrap(defaults.text(key));
    case Reader::integer:
        return wrap(defaults.integer(key));
    case Reader::boolean:
        return wrap(defaults.boolean(key));
    case Reader::number:
        return wrap(defaults.number(key));
    case Reader::data:
        return wrap(defaults.data(key));
    case Reader::textList:
        return wrap(defaults.textList(key));
    case Reader::textDictionary:
        return wrap(defaults.textDictionary(key));
    }
    // Reached for no listed reader. An enumerator without a case would read as refused here, so
    // add its case together with its entry in allReaders.
    return {};
}

// The settings layer's log while it lives.
class SettingsLog
{
public:
    SettingsLog()
    {
        // Set before the handler goes in, so a message that arrives straight after the
        // installation already finds its collector.
        s_current = this;
        // Qt wants a plain function pointer, so the lambda can capture nothing and reaches the
        // object through s_current. Messages of other categories go on to the handler that was
        // there before, which keeps Qt Test's own output and ignoreMessage() working.
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (s_current && QLatin1String(context.category) == QLatin1String("velbo.data.settings"))
                s_current->lines.append(text);
            else if (s_current && s_current->m_previous)
                s_current->m_previous(type, context, text);
        });
    }
    ~SettingsLog()
    {
        // The old handler returns first and the pointer is cleared second, the reverse of the
        // constructor.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    // Counts lines with a match anywhere in them, so a pattern needs ^ or $ to pin an end. Tests
    // pair it with lines.size() to show that the expected line is also the sole one.
    qsizetype count(const QString &pattern) const { return lines.filter(QRegularExpression(pattern)).size(); }

    QStringList lines;

private:
    static inline SettingsLog *s_current = nullptr;
    QtMessageHandler m_previous;
};

} // namespace

// Lets Reader be a test data column and be fetched with QFETCH. The macro has to stand outside the
// unnamed namespace, after the enum and before the first use in the class.
Q_DECLARE_METATYPE(Reader)

class TestDefaults : public QObject
{
    Q_OBJECT

private:
    ConfigHome m_config;

    QString configPath() const { return m_config.path(); }

private Q_SLOTS:
    // Rows of one test share a domain name, such as "odd", and mkfifo() fails on a name that
    // exists, so a row depends on this reset clearing the one before. The reset also has to undo
    // the XDG_CONFIG_HOME that some tests change. If it fails, Qt Test does not run the test body.
    void init() { QVERIFY(m_config.reset()); }

    void domainIsAFileInTheConfigHome_data()
    {
        QTest::addColumn<QByteArray>("xdgConfigHome");
        QTest::addColumn<bool>("usesXdg");
        // A marker, not a path. Qt Test runs the data function before init() runs for the rows, so
        // the test body builds the real path itself.
        QTest::newRow("absolute") << QByteArray("ABSOLUTE") << true;
        // A null QByteArray stands for a variable that is not set at all. QByteArray("") would not
        // be null and would end up as a variable set to an empty value.
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("relative is ignored") << QByteArray("relative/config") << false;
    }
    void domainIsAFileInTheConfigHome()
    {
        QFETCH(QByteArray, xdgConfigHome);
        QFETCH(bool, usesXdg);
        const QTemporaryDir home;
        // HOME is replaced in all three rows, so the fallback to ~/.config lands in a temporary
        // folder that goes away with the test and not in the user's own settings.
        qputenv("HOME", QFile::encodeName(home.path()));
        // The value ends in a slash while the expected folder below does not, so the path must be
        // joined without a double slash: ".../xdg/" has to give ".../xdg/app.example.domain.conf".
        if (xdgConfigHome == "ABSOLUTE")
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(configPath() + QStringLiteral("/xdg/")));
        else if (xdgConfigHome.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdgConfigHome);

        // Made after the environment is in place, so the check holds whether the path is worked
        // out at construction or at first use.
        Defaults defaults(QStringLiteral("app.example.domain"));
        const QString folder =
            usesXdg ? configPath() + QStringLiteral("/xdg") : home.path() + QStringLiteral("/.config");
        QCOMPARE(defaults.filePath(), folder + QStringLiteral("/app.example.domain.conf"));
        QVERIFY(defaults.setText(QStringLiteral("k"), QStringLiteral("v")));
        // filePath() could name one place while the write goes to another, so the file itself is
        // looked for too.
        QVERIFY(QFile::exists(folder + QStringLiteral("/app.example.domain.conf")));
    }

    void testBuildUsesTheExecutableName()
    {
        // Tests run from the build tree: a bare build.
        QVERIFY(Defaults::isBareBuild());
        // Ties the test to its target name: renaming the executable changes all three expected
        // values here.
        QCOMPARE(Defaults::executableName(), QStringLiteral("tst_defaults"));
        QCOMPARE(Defaults::currentDomain(), QStringLiteral("tst_defaults"));
        QCOMPARE(Defaults::standard().filePath(), configPath() + QStringLiteral("/tst_defaults.conf"));
    }

    // What each reader makes of one value line as it sits in the INI file.
    void readersTakeOnlyTheirOwnForm_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QVariant>("expected");
        // An invalid variant, which is what read() returns for a refusal.
        const QVariant refused;

        QTest::newRow("text") << QByteArray("Šumavská") << Reader::text << QVariant(QStringLiteral("Šumavská"));
        QTest::newRow("text empty") << QByteArray("") << Reader::text << QVariant(QString());
        // In an INI value a bare comma separates list items and quotes keep it as text. The same
        // characters without quotes, in the "not a list" row, make two items and are refused as
        // text.
        QTest::newRow("text quoted comma")
            << QByteArray("\"a, b\"") << Reader::text << QVariant(QStringLiteral("a, b"));
        // QSettings starts its typed values with @, so text that begins with that sign is stored
        // with the sign doubled: "@@home" reads as "@home".
        QTest::newRow("text escaped @") << QByteArray("@@home") << Reader::text << QVariant(QStringLiteral("@home"));
        QTest::newRow("text of a number") << QByteArray("42") << Reader::text << QVariant(QStringLiteral("42"));
        QTest::newRow("text not a list") << QByteArray("a, b") << Reader::text << refused;
        QTest::newRow("text not bytes") << QByteArray("@ByteArray(x)") << Reader::text << refused;
        // QSettings uses @Invalid() for an empty list. The text reader has to refuse it and not
        // return an empty string, while the list reader accepts it further down.
        QTest::newRow("text not empty list") << QByteArray("@Invalid()") << Reader::text << refused;

        QTest::newRow("integer") << QByteArray("4") << Reader::integer << QVariant(qint64(4));
        QTest::newRow("integer negative") << QByteArray("-17") << Reader::integer << QVariant(qint64(-17));
        QTest::newRow("integer plus") << QByteArray("+3") << Reader::integer << QVariant(qint64(3));
        QTest::newRow("integer max") << QByteArray("9223372036854775807") << Reader::integer
                                     << QVariant(std::numeric_limits<qint64>::max());
        // One more than the largest qint64 in the row above. The value is refused and neither
        // wraps to a negative number nor sticks at the maximum.
        QTest::newRow("integer beyond 64 bits") << QByteArray("9223372036854775808") << Reader::integer << refused;
        QTest::newRow("integer fraction") << QByteArray("4.0") << Reader::integer << refused;
        QTest::newRow("integer exponent") << QByteArray("1e3") << Reader::integer << refused;
        QTest::newRow("integer hex") << QByteArray("0x10") << Reader::integer << refused;
        QTest::newRow("integer trailing text") << QByteArray("4 rows") << Reader::integer << refused;
        // The INI parser strips bare spaces around a value, so the quotes are needed to get the
        // space through to the reader, which must not trim it.
        QTest::newRow("integer quoted space") << QByteArray("\" 4\"") << Reader::integer << refused;
        QTest::newRow("integer empty") << QByteArray("") << Reader::integer << refused;
        QTest::newRow("integer sign only") << QByteArray("-") << Reader::integer << refused;
        QTest::newRow("integer bool") << QByteArray("true") << Reader::integer << refused;

        QTest::newRow("bool true") << QByteArray("true") << Reader::boolean << QVariant(true);
        QTest::newRow("bool false") << QByteArray("false") << Reader::boolean << QVariant(false);
        // Stricter than QVariant::toBool(), which takes any text but an empty one, "0" and "false"
        // as true. Here just the two exact lower-case words count.
        QTest::newRow("bool capital") << QByteArray("True") << Reader::boolean << refused;
        QTest::newRow("bool one") << QByteArray("1") << Reader::boolean << refused;
        QTest::newRow("bool zero") << QByteArray("0") << Reader::boolean << refused;
        QTest::newRow("bool yes") << QByteArray("yes") << Reader::boolean << refused;
        QTest::newRow("bool empty") << QByteArray("") << Reader::boolean << refused;

        QTest::newRow("number fraction") << QByteArray("0.1") << Reader::number << QVariant(0.1);
        QTest::newRow("number whole") << QByteArray("-12") << Reader::number << QVariant(-12.0);
        QTest::newRow("number exponent") << QByteArray("2.5e3") << Reader::number << QVariant(2500.0);
        // Common number parsers accept "nan" and "inf", so finiteness needs a check of its own.
        // 1e999 belongs to the same group, since a double ends near 1.8e308.
        QTest::newRow("number nan") << QByteArray("nan") << Reader::number << refused;
        QTest::newRow("number inf") << QByteArray("inf") << Reader::number << refused;
        QTest::newRow("number -inf") << QByteArray("-inf") << Reader::number << refused;
        QTest::newRow("number overflow") << QByteArray("1e999") << Reader::number << refused;
        // Quoted so that the comma reaches the reader inside one string. Unquoted, the value would
        // be refused merely for being a list.
        QTest::newRow("number decimal comma") << QByteArray("\"0,5\"") << Reader::number << refused;
        QTest::newRow("number trailing text") << QByteArray("12px") << Reader::number << refused;
        QTest::newRow("number quoted space") << QByteArray("\"1 \"") << Reader::number << refused;
        QTest::newRow("number empty") << QByteArray("") << Reader::number << refused;

        QTest::newRow("data") << QByteArray("\"@ByteArray([1,2])\"") << Reader::data << QVariant(QByteArray("[1,2]"));
        // Without quotes the comma splits the value into "@ByteArray([1" and "2])", and neither
        // half is a complete byte array. The row above shows the quoted form that works.
        QTest::newRow("data split at a bare comma") << QByteArray("@ByteArray([1,2])") << Reader::data << refused;
        // The file holds a backslash and a 0, which the INI parser turns into a zero byte. The
        // expected value gives its length, 3, because a C string would end after the "a".
        QTest::newRow("data with zero byte")
            << QByteArray("@ByteArray(a\\0b)") << Reader::data << QVariant(QByteArray("a\0b", 3));
        QTest::newRow("data not text") << QByteArray("[1]") << Reader::data << refused;

        // An INI file cannot tell a single text from a list of one, so "cs" is valid for both the
        // text and the list reader.
        QTest::newRow("list of one") << QByteArray("cs") << Reader::textList << QVariant(QStringList{"cs"});
        QTest::newRow("list of two") << QByteArray("cs, en") << Reader::textList << QVariant(QStringList{"cs", "en"});
        QTest::newRow("list quoted comma")
            << QByteArray("\"a,b\", c") << Reader::textList << QVariant(QStringList{"a,b", "c"});
        QTest::newRow("list empty") << QByteArray("@Invalid()") << Reader::textList << QVariant(QStringList());
        QTest::newRow("list escaped @") << QByteArray("@@a, b") << Reader::textList << QVariant(QStringList{"@a", "b"});
        QTest::newRow("list not bytes") << QByteArray("@ByteArray(x)") << Reader::textList << refused;
        // One item that is not text makes the whole list refused; it is not dropped to leave a
        // shorter list.
        QTest::newRow("list not mixed") << QByteArray("@ByteArray(x), y") << Reader::textList << refused;

        using Dictionary = Defaults::TextDictionary;
        // A dictionary is a JSON object stored as one INI string. The inner quotes are escaped for
        // the INI parser, and the outer ones are there because the comma between the two entries
        // would otherwise split the value.
        QTest::newRow("dictionary") << QByteArray("\"{\\\"a:1\\\":\\\"Europe/Prague\\\",\\\"b\\\":\\\"\\\"}\"")
                                    << Reader::textDictionary
                                    << QVariant::fromValue(Dictionary{{"a:1", "Europe/Prague"}, {"b", ""}});
        QTest::newRow("dictionary empty")
            << QByteArray("{}") << Reader::textDictionary << QVariant::fromValue(Dictionary());
        // No comma in the JSON, so the outer quotes can be left out. The refusal then comes from
        // the value 1 not being a text, not from a split.
        QTest::newRow("dictionary number value") << QByteArray("{\\\"a\\\":1}") << Reader::textDictionary << refused;
        QTest::newRow("dictionary null value") << QByteArray("{\\\"a\\\":null}") << Reader::textDictionary << refused;
        QTest::newRow("dictionary array") << QByteArray("[\\\"a\\\"]") << Reader::textDictionary << refused;
        QTest::newRow("dictionary truncated")
            << QByteArray("{\\\"a\\\":\\\"b\\\"") << Reader::textDictionary << refused;
        QTest::newRow("dictionary plain text") << QByteArray("Europe/Prague") << Reader::textDictionary << refused;
    }
    void readersTakeOnlyTheirOwnForm()
    {
        QFETCH(QByteArray, line);
        QFETCH(Reader, reader);
        QFETCH(QVariant, expected);

        Defaults defaults(QStringLiteral("coercion"));
        // Written by hand and not through a setter, so the readers meet forms that the writers
        // would not produce. QSettings keeps keys without a group under [General].
        QVERIFY(TestFiles::write(defaults.filePath(), "[General]\nkey=" + line + "\n"));
        // A key counts as present even when the reader under test refuses its value, so contains()
        // does not tell whether a reader will return something.
        QVERIFY(defaults.contains(QStringLiteral("key")));
        const QVariant actual = read(defaults, reader, QStringLiteral("key"));
        // Checked first, and for refused rows it is the whole check. For the others it gives a
        // clearer failure than a comparison with an invalid variant.
        QCOMPARE(actual.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(actual, expected);
    }

    void absentKeyReadsAsNone()
    {
        Defaults defaults(QStringLiteral("absent"));
        // The file exists and holds another key, so the result comes from the missing key and not
        // from a missing file.
        QVERIFY(TestFiles::write(defaults.filePath(), "[General]\nother=1\n"));
        for (const Reader reader : allReaders)
            QVERIFY(!read(defaults, reader, QStringLiteral("key")).isValid());
        QVERIFY(!defaults.contains(QStringLiteral("key")));
    }

    // Every writer's value reads back the same, both in this process and from
    // the file alone, and the file holds plain INI text.
    void writersRoundTrip_data()
    {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QVariant>("value");
        // The exact line expected in the file. An empty one means that the form on disk is not
        // checked, just that the value comes back.
        QTest::addColumn<QByteArray>("line");

        QTest::newRow("text") << Reader::text << QVariant(QStringLiteral("Šumavská")) << QByteArray("key=Šumavská");
        QTest::newRow("text with comma") << Reader::text << QVariant(QStringLiteral("Praha, hl. n.")) << QByteArray();
        // Looks like the stored form of bytes. Unless the writer escapes the @, it would come back
        // as a byte array and the text reader would refuse it.
        QTest::newRow("text starting with @")
            << Reader::text << QVariant(QStringLiteral("@ByteArray(x)")) << QByteArray();
        QTest::newRow("text padded") << Reader::text << QVariant(QStringLiteral("  A  ")) << QByteArray();
        // Line break, = and ; all have a meaning in INI files. Stored as they are, the value would
        // spill into a second line with a key "b".
        QTest::newRow("text line break") << Reader::text << QVariant(QStringLiteral("a\nb=c;d")) << QByteArray();
        QTest::newRow("text empty") << Reader::text << QVariant(QString()) << QByteArray("key=");
        QTest::newRow("integer") << Reader::integer << QVariant(qint64(-5)) << QByteArray("key=-5");
        // The smallest qint64 has no positive counterpart in 64 bits, so a conversion that negates
        // first would overflow.
        QTest::newRow("integer big") << Reader::integer << QVariant(std::numeric_limits<qint64>::min()) << QByteArray();
        QTest::newRow("bool true") << Reader::boolean << QVariant(true) << QByteArray("key=true");
        QTest::newRow("bool false") << Reader::boolean << QVariant(false) << QByteArray("key=false");
        // The shortest digits that give the same double back, not the long expansion
        // 0.1000000000000000055.
        QTest::newRow("number") << Reader::number << QVariant(0.1) << QByteArray("key=0.1");
        QTest::newRow("number large") << Reader::number << QVariant(-1.5e300) << QByteArray();
        // A whole number is stored without a fraction, so the integer reader, which refuses "4.0",
        // can read this key as well.
        QTest::newRow("number whole") << Reader::number << QVariant(812.0) << QByteArray("key=812");
        QTest::newRow("data json") << Reader::data << QVariant(QByteArray("[{\"id\":\"a\",\"name\":\"Šumavská\"}]"))
                                   << QByteArray();
        // Zero, 0xff, a line break and a quote. The size is passed because the first byte is
        // already a zero.
        QTest::newRow("data binary") << Reader::data << QVariant(QByteArray("\0\xff\n\"", 4)) << QByteArray();
        QTest::newRow("data empty") << Reader::data << QVariant(QByteArray("")) << QByteArray();
        QTest::newRow("list of one") << Reader::textList << QVariant(QStringList{"cs"}) << QByteArray("key=cs");
        QTest::newRow("list of several") << Reader::textList << QVariant(QStringList{"a,b", "@c", ""}) << QByteArray();
        QTest::newRow("list empty") << Reader::textList << QVariant(QStringList()) << QByteArray("key=@Invalid()");
        // Must stay different from the empty list in the row above: one empty item against none.
        QTest::newRow("list of an empty text") << Reader::textList << QVariant(QStringList{""}) << QByteArray();
        QTest::newRow("dictionary") << Reader::textDictionary
                                    << QVariant::fromValue(Defaults::TextDictionary{
                                           {"cz_road:x/1", "Europe/Prague"}, {"nyc:sub-127N", "America/New_York"}})
                                    << QByteArray();
        QTest::newRow("dictionary empty")
            << Reader::textDictionary << QVariant::fromValue(Defaults::TextDictionary()) << QByteArray("key={}");
    }
    void writersRoundTrip()
    {
        QFETCH(Reader, reader);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, line);

        Defaults defaults(QStringLiteral("roundtrip"));
        const QString key = QStringLiteral("key");
        // Starts as false, so a reader without a case below fails the check instead of passing
        // with nothing written.
        bool written = false;
        switch (reader) {
        case Reader::text:
            written = defaults.setText(key, value.toString());
            break;
        case Reader::integer:
            written = defaults.setInteger(key, value.toLongLong());
            break;
        case Reader::boolean:
            written = defaults.setBoolean(key, value.toBool());
            break;
        case Reader::number:
            written = defaults.setNumber(key, value.toDouble());
            break;
        case Reader::data:
            written = defaults.setData(key, value.toByteArray());
            break;
        case Reader::textList:
            written = defaults.setTextList(key, value.toStringList());
            break;
        case Reader::textDictionary:
            written = defaults.setTextDictionary(key, value.value<Defaults::TextDictionary>());
            break;
        }
        QVERIFY(written);
        QCOMPARE(read(defaults, reader, key), value);

        const QByteArray file = TestFiles::read(defaults.filePath());
        // Compares whole lines, so a file with "key=-50" would not satisfy "key=-5". On failure
        // the complete file is printed.
        if (!line.isEmpty())
            QVERIFY2(file.split('\n').contains(line), file.constData());

        // A copy of the file under another name has no in-process cache: it
        // shows what the next start reads.
        Defaults fresh(QStringLiteral("fresh"));
        QVERIFY(TestFiles::write(fresh.filePath(), file));
        QCOMPARE(read(fresh, reader, key), value);
        // Every reader, not only the writer's own, sees the same value in this
        // process as from the file.
        for (const Reader other : allReaders)
            QCOMPARE(read(defaults, other, key), read(fresh, other, key));
    }

    void nonFiniteNumberRemovesTheKey()
    {
        Defaults defaults(QStringLiteral("numbers"));
        // Gives the key a value first, to show that NaN removes what is stored and does not merely
        // skip the write. boardY below never had a value, and its removal still counts as a
        // success.
        QVERIFY(defaults.setNumber(QStringLiteral("boardX"), 12.5));
        QVERIFY(defaults.setNumber(QStringLiteral("boardX"), std::nan("")));
        QVERIFY(!defaults.contains(QStringLiteral("boardX")));
        QVERIFY(defaults.setNumber(QStringLiteral("boardY"), std::numeric_limits<double>::infinity()));
        QVERIFY(!defaults.contains(QStringLiteral("boardY")));
    }

    void writesReachOtherInstancesAtOnce()
    {
        Defaults writer(QStringLiteral("shared"));
        const Defaults reader(QStringLiteral("shared"));
        // The two objects share nothing but the domain name. The reader sees the write, and later
        // the removal, with no sync() in between.
        QVERIFY(writer.setInteger(QStringLiteral("boardRows"), 6));
        QCOMPARE(reader.integer(QStringLiteral("boardRows")), 6);
        QVERIFY(writer.remove(QStringLiteral("boardRows")));
        QVERIFY(!reader.contains(QStringLiteral("boardRows")));
        QVERIFY(reader.keys().isEmpty());
        QVERIFY(writer.sync());
    }

    void malformedLineIsAReadProblemOnly()
    {
        Defaults defaults(QStringLiteral("malformed"));
        const QByteArray malformed =
            TestFiles::readFixture(QStringLiteral(VELBO_TEST_DATA_DIR "/fixtures/settings/malformed.conf"));
        QVERIFY(TestFiles::write(defaults.filePath(), malformed));
        // Starts before the first read, since the malformed line is reported when the file is
        // parsed and a later start would miss it.
        SettingsLog log;
        QCOMPARE(defaults.text(QStringLiteral("stopID")), QStringLiteral("cz_road:czbp_3dc10ec66314568285f8"));
        // A parse problem must not pass for a failed write: both setters return true although the
        // file they add to is malformed.
        QVERIFY(defaults.setTextDictionary(QStringLiteral("timeZones"),
                                           {{QStringLiteral("U1"), QStringLiteral("Europe/Prague")}}));
        QVERIFY(defaults.setText(QStringLiteral("stopName"), QStringLiteral("Anděl")));
        QCOMPARE(defaults.text(QStringLiteral("stopName")), QStringLiteral("Anděl"));
        QCOMPARE(log.count(QStringLiteral("could not write")), 0);
        QCOMPARE(log.count(QStringLiteral("^settings file .*malformed\\.conf is malformed")), 1);
        // Two reads and two writes leave one line altogether, so the report is not repeated when
        // the file changes.
        QCOMPARE(log.lines.size(), 1);
    }

    void whatIsNoFileIsRefusedOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("FIFO") << QStringLiteral("fifo");
        QTest::newRow("link to a FIFO") << QStringLiteral("link to fifo");
        QTest::newRow("link to a device") << QStringLiteral("link to device");
    }

    // Never opened (a FIFO would block the first read for ever), never
    // replaced by a file; one line, the defaults apply.
    void whatIsNoFileIsRefusedOnce()
    {
        QFETCH(QString, kind);
        Defaults defaults(QStringLiteral("odd"));
        // mkfifo() and symlink() do not create parent folders, so the config folder has to exist
        // first.
        QVERIFY(QDir().mkpath(configPath()));
        const QByteArray file = QFile::encodeName(defaults.filePath());
        const QByteArray fifo = QFile::encodeName(configPath() + QStringLiteral("/pipe"));
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(defaults.filePath()));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(file.constData(), 0600), 0);
        } else if (kind == QLatin1String("link to fifo")) {
            QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
            QCOMPARE(::symlink(fifo.constData(), file.constData()), 0);
        } else {
            QCOMPARE(::symlink("/dev/null", file.constData()), 0);
        }
        SettingsLog log;
        // Four calls follow, two reads, a write and isReadable(), and together they may log one
        // line.
        QCOMPARE(defaults.text(QStringLiteral("installID")), std::nullopt);
        QCOMPARE(defaults.integer(QStringLiteral("boardRows")), std::nullopt);
        QVERIFY(!defaults.setText(QStringLiteral("installID"), QStringLiteral("id")));
        QVERIFY(!defaults.isReadable());
        QCOMPARE(log.count(QStringLiteral("^settings file .*odd\\.conf is .*not a file")), 1);
        QCOMPARE(log.lines.size(), 1);
        struct stat st
        {};
        // A write through the link must not have put a regular file in place of the device, which
        // a process running as root could do.
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));
        if (kind.contains(QLatin1String("fifo"))) {
            // stat() follows links, and the FIFO sits at a different path in each of the two
            // cases. "link to fifo" also contains "fifo", so both rows get here.
            QCOMPARE(::stat(kind == QLatin1String("fifo") ? file.constData() : fifo.constData(), &st), 0);
            QVERIFY(S_ISFIFO(st.st_mode));
        }
    }

    void ourLinkKeepsItsTarget()
    {
        // A settings file kept elsewhere (a dotfiles folder) and linked in.
        Defaults defaults(QStringLiteral("linked"));
        const QString kept = configPath() + QStringLiteral("/dotfiles/linked.conf");
        QVERIFY(TestFiles::write(kept, "[General]\nboardRows=3\n"));
        QVERIFY(QFile::link(kept, defaults.filePath()));
        QCOMPARE(defaults.integer(QStringLiteral("boardRows")), 3);
        QVERIFY(defaults.setInteger(QStringLiteral("boardRows"), 5));
        // A writer that renames a new file over the settings path would leave a plain file here
        // and the old value 3 in the dotfiles folder. Link and target are therefore both checked.
        QVERIFY(QFileInfo(defaults.filePath()).isSymLink());
        QVERIFY(TestFiles::read(kept).contains("boardRows=5"));
    }

    void changesByOthersAreRead()
    {
        // Another process replaces the file (a new file renamed in) or edits
        // it in place: both are read at the next call.
        Defaults defaults(QStringLiteral("others"));
        QVERIFY(defaults.setInteger(QStringLiteral("boardRows"), 4));
        // Makes this object read the file before it is replaced, so that a stale cached 4 would
        // show up in the next comparison.
        QCOMPARE(defaults.integer(QStringLiteral("boardRows")), 4);
        const QString replacement = configPath() + QStringLiteral("/replacement");
        QVERIFY(TestFiles::write(replacement, "[General]\nboardRows=16\n"));
        // QFile::rename() does not overwrite an existing file, so the old one is removed first.
        QVERIFY(QFile::remove(defaults.filePath()) && QFile::rename(replacement, defaults.filePath()));
        QCOMPARE(defaults.integer(QStringLiteral("boardRows")), 16);
        QVERIFY(TestFiles::write(defaults.filePath(), "[General]\nboardRows=7\nstopName=Anděl\n"));
        QCOMPARE(defaults.integer(QStringLiteral("boardRows")), 7);
        QCOMPARE(defaults.text(QStringLiteral("stopName")), QStringLiteral("Anděl"));
    }

    void blockedLockGivesUpInsteadOfHanging()
    {
        Defaults defaults(QStringLiteral("locked"));
        // Stores a value while the lock is free, which gives the refused calls something to leave
        // alone.
        QVERIFY(defaults.setInteger(QStringLiteral("boardRows"), 5));
        // A lock that stays taken: held by a live process (this one).
        QLockFile holder(defaults.filePath() + QStringLiteral(".lock"));
        QVERIFY(holder.tryLock(std::chrono::milliseconds(0)));
        // The wait is static and so shared by all Defaults objects. Zero makes the refusals below
        // immediate, and it is raised again afterwards for the tests that follow.
        Defaults::setLockWait(std::chrono::milliseconds(0));
        SettingsLog log;
        QVERIFY(!defaults.setText(QStringLiteral("installID"), QStringLiteral("id")));
        QVERIFY(!defaults.remove(QStringLiteral("boardRows")));
        // Nothing would be kept: what depends on keeping it is not decided.
        QVERIFY(!defaults.savesChanges());
        Defaults::setLockWait(std::chrono::seconds(2));
        // Reading goes on, and the file is as it was.
        QCOMPARE(defaults.integer(QStringLiteral("boardRows")), 5);
        QVERIFY(!defaults.contains(QStringLiteral("installID")));
        // Three failed attempts, a write, a removal and savesChanges(), share one log line.
        QCOMPARE(log.count(QStringLiteral("^could not lock settings file .*locked\\.conf")), 1);
        QCOMPARE(log.lines.size(), 1);
        // Let go, the lock is taken again.
        holder.unlock();
        // A failed lock is not remembered: the same object can save again as soon as the holder
        // lets go.
        QVERIFY(defaults.savesChanges());
        QVERIFY(defaults.setText(QStringLiteral("installID"), QStringLiteral("id")));
    }

    void lockThatIsNoFileIsNeverTouched_data()
    {
        QTest::addColumn<QString>("kind");
        // The words the log line must use for the object. Both links are "a link", whether or not
        // the target exists, so the path itself is judged and not what it points to.
        QTest::addColumn<QString>("what");
        QTest::newRow("FIFO") << QStringLiteral("fifo") << QStringLiteral("a FIFO");
        QTest::newRow("device node, hours old") << QStringLiteral("device") << QStringLiteral("a character device");
        QTest::newRow("socket") << QStringLiteral("socket") << QStringLiteral("a socket");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("a folder");
        QTest::newRow("link to a file") << QStringLiteral("link") << QStringLiteral("a link");
        QTest::newRow("dangling link") << QStringLiteral("dangling") << QStringLiteral("a link");
    }

    // The lock is QLockFile's: it would read a FIFO for ever and delete what
    // looks stale. Anything but a regular file there stops every write, in
    // one line, and stays as it is; reading the settings goes on.
    void lockThatIsNoFileIsNeverTouched()
    {
        QFETCH(QString, kind);
        QFETCH(QString, what);
        Defaults defaults(QStringLiteral("odd-lock"));
        // Has to come before the odd object is placed, because once that is there no write
        // succeeds.
        QVERIFY(defaults.setInteger(QStringLiteral("boardRows"), 5));
        const QString lock = defaults.filePath() + QStringLiteral(".lock");
        const QByteArray name = QFile::encodeName(lock);
        const QString kept = configPath() + QStringLiteral("/kept");
        QVERIFY(TestFiles::write(kept, "the user's"));
        // Declared outside the branches so that the socket object lives until the end of the test
        // and is still there for the checks after the calls.
        std::unique_ptr<TestFiles::Socket> socket;
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            VELBO_REQUIRE_ROOT("making a device node takes root");
            QCOMPARE(::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
            // Far older than QLockFile's idea of a stale lock.
            const struct timespec old[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, name.constData(), old, AT_SYMLINK_NOFOLLOW), 0);
        } else if (kind == QLatin1String("socket")) {
            socket = std::make_unique<TestFiles::Socket>(lock);
            QVERIFY(socket->isBound());
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(lock));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(kept, lock));
        } else {
            QVERIFY(QFile::link(configPath() + QStringLiteral("/nothing"), lock));
        }
        struct stat before
        {};
        // lstat() describes a link itself and not its target, so the comparison below also notices
        // a link that was replaced.
        QCOMPARE(::lstat(name.constData(), &before), 0);

        SettingsLog log;
        QVERIFY(!defaults.setText(QStringLiteral("installID"), QStringLiteral("id")));
        QVERIFY(!defaults.remove(QStringLiteral("boardRows")));
        QVERIFY(!defaults.savesChanges());
        QCOMPARE(defaults.integer(QStringLiteral("boardRows")), 5);
        QVERIFY(!defaults.contains(QStringLiteral("installID")));
        QCOMPARE(log.count(QStringLiteral("^settings lock .*odd-lock\\.conf\\.lock is ") + what
                           + QStringLiteral(" - not a file: changes are not saved$")),
                 1);
        QCOMPARE(log.lines.size(), 1);
        struct stat after
        {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        // The same inode and mode show that the object was left in place, not deleted and made
        // anew under the same name.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(TestFiles::read(kept), QByteArray("the user's"));
        // Opening a dangling link for writing with creation allowed would make its target, so the
        // missing file shows that the lock path was not opened that way.
        QVERIFY(!QFileInfo::exists(configPath() + QStringLiteral("/nothing")));
    }

    void largeFileIsRefused_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("at the cap") << qint64(1024 * 1024) << true;
        QTest::newRow("a byte over") << qint64(1024 * 1024 + 1) << false;
        QTest::newRow("100 MB") << qint64(100) * 1000 * 1000 << false;
    }

    // Settings take a few hundred bytes: a file far beyond that was not made
    // by the program, and parsing it would hold the start for a minute. It is
    // never read, nor written over.
    void largeFileIsRefused()
    {
        QFETCH(qint64, size);
        QFETCH(bool, read);
        Defaults defaults(QStringLiteral("large"));
        QByteArray text = "[General]\nstopID=U1\npad=";
        // The header text takes 24 bytes and the line break one, so at the cap 1048576 - 25 =
        // 1048551 letters fill the file exactly. Larger sizes are written up to 4 MiB and
        // stretched by the resize.
        text += QByteArray(std::min<qint64>(size, 4 * 1024 * 1024) - text.size() - 1, 'a') + '\n';
        QVERIFY(TestFiles::write(defaults.filePath(), text));
        // Beyond a few megabytes the rest is a hole: only its size matters.
        QVERIFY(QFile::resize(defaults.filePath(), size));
        // Compares 64 bytes instead of the whole file, which keeps the 100 MB row quick. Together
        // with the size check it shows a file that was rewritten or cut.
        const auto headOf = [&defaults] {
            QFile file(defaults.filePath());
            return file.open(QIODevice::ReadOnly) ? file.read(64) : QByteArray();
        };
        const QByteArray head = headOf();

        SettingsLog log;
        QCOMPARE(defaults.text(QStringLiteral("stopID")), read ? std::optional(QStringLiteral("U1")) : std::nullopt);
        // A write that shrinks the file: it goes when the file is read at all.
        QCOMPARE(defaults.remove(QStringLiteral("pad")), read);
        if (read) {
            QVERIFY(log.lines.isEmpty());
            return;
        }
        QVERIFY(!defaults.isReadable());
        QCOMPARE(log.count(QStringLiteral("^settings file .*large\\.conf is .* MiB, larger than settings can be "
                                          "\\(1 MiB\\): using the defaults, changes are not saved$")),
                 1);
        QCOMPARE(log.lines.size(), 1);
        QCOMPARE(QFileInfo(defaults.filePath()).size(), size);
        QCOMPARE(headOf(), head);
    }

    void writePastTheCapIsRefused_data()
    {
        QTest::addColumn<qint64>("size"); // of the file before; 0 for none
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("saved");
        const qint64 cap = 1024 * 1024;
        // "installID=id\n" adds 13 bytes.
        QTest::newRow("at the cap, a key added") << cap << QByteArray("id") << false;
        // One byte of room is not enough: cap - 1 + 13 is 12 bytes over.
        QTest::newRow("a byte under, a key added") << cap - 1 << QByteArray("id") << false;
        QTest::newRow("12 bytes under, a key added") << cap - 12 << QByteArray("id") << false;
        // The cap itself is allowed: cap - 13 + 13 is exactly 1048576, while the row above ends
        // one byte beyond it.
        QTest::newRow("13 bytes under, landing on the cap") << cap - 13 << QByteArray("id") << true;
        QTest::newRow("no file, a value past the cap") << qint64(0) << QByteArray(cap, 'x') << false;
        // "[General]", the key, the equals sign and two line breaks add 21 bytes, so the file ends
        // 43 bytes under the cap.
        QTest::newRow("no file, a value that fits") << qint64(0) << QByteArray(cap - 64, 'x') << true;
    }

    // A file over the cap is refused at the next start, so no write may take
    // it there: such a write is not saved, with one line, and the file stays
    // as it was.
    void writePastTheCapIsRefused()
    {
        QFETCH(qint64, size);
        QFETCH(QByteArray, value);
        QFETCH(bool, saved);
        Defaults defaults(QStringLiteral("capped"));
        if (size > 0) {
            QByteArray text = "[General]\nstopID=U1\npad=";
            text += QByteArray(size - text.size() - 1, 'a') + '\n';
            QVERIFY(TestFiles::write(defaults.filePath(), text));
            // Confirms the starting size, since the rows differ by single bytes and an error in
            // the padding would change what they test.
            QCOMPARE(QFileInfo(defaults.filePath()).size(), size);
        }
        const QByteArray before = TestFiles::read(defaults.filePath());

        SettingsLog log;
        QCOMPARE(defaults.setText(QStringLiteral("installID"), QString::fromLatin1(value)), saved);
        // Holds for saved and refused writes alike. Where no file was made, QFileInfo gives a size
        // of 0.
        QVERIFY(QFileInfo(defaults.filePath()).size() <= 1024 * 1024);
        if (saved) {
            QVERIFY(log.lines.isEmpty());
            QCOMPARE(defaults.text(QStringLiteral("installID")), QString::fromLatin1(value));
            return;
        }
        // The line names the key and leaves out the value, which in one row is a megabyte long.
        QCOMPARE(log.count(QStringLiteral("^settings file .*capped\\.conf would grow past 1 MiB, larger than settings "
                                          "can be: installID not saved$")),
                 1);
        QCOMPARE(log.lines.size(), 1);
        // A refused first write must not leave an empty file behind.
        QCOMPARE(QFileInfo::exists(defaults.filePath()), size > 0);
        QCOMPARE(TestFiles::read(defaults.filePath()), before);
        // Not read back, and the file is still read as it was.
        QVERIFY(!defaults.contains(QStringLiteral("installID")));
        // A new object on the same domain reads the file as it stands. It gets the old stopID, or
        // nothing where there was no file, and adds no log line.
        const Defaults next(QStringLiteral("capped"));
        QCOMPARE(next.text(QStringLiteral("stopID")), size > 0 ? std::optional(QStringLiteral("U1")) : std::nullopt);
        QVERIFY(next.isReadable());
        QCOMPARE(log.lines.size(), 1);
    }

    void unwritableFolderReportsFailure()
    {
        // A file where the config folder should be: nothing can be written.
        QVERIFY(TestFiles::write(configPath() + QStringLiteral("/blocked"), "not a folder"));
        // The config home is now a regular file, so no folder or settings file can be made beneath
        // it, whatever rights the process has.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configPath() + QStringLiteral("/blocked")));
        Defaults defaults(QStringLiteral("x"));
        // Has to come before the call that warns. It also makes the warning required, because Qt
        // Test fails a test whose announced message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not write")));
        QVERIFY(!defaults.setText(QStringLiteral("k"), QStringLiteral("v")));
        // The failed value must not linger in memory, or this process would see a setting that the
        // next start does not.
        QVERIFY(!defaults.contains(QStringLiteral("k")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include below brings in
// moc's output, which Q_OBJECT in a .cpp file requires.
QTEST_GUILESS_MAIN(TestDefaults)
#include "tst_defaults.moc"
