/*
 * Checks how the interface language is chosen, stored and applied, from the raw settings text up
 * to the restart that makes a new choice visible. The language flag is fixed on its first read in
 * a process, so initTestCase() tests that first, and the later tests use functions that take a
 * Defaults object or a list of languages. Relaunching runs against an injected Relauncher that
 * records its calls and reads the settings file at the moment of launch. Several tests write the
 * file by hand to cover values that the setter would not produce.
 */
#include "ConfigHome.h"
#include "L.h"
#include "Relauncher.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTest>

// Lets L::Choice travel through QVariant and the test data tables as a column type.
Q_DECLARE_METATYPE(L::Choice)

namespace {

// What the injected launcher saw, and what was on disk at that moment.
struct LaunchLog
{
    QString program;
    QStringList arguments;
    // This and the list below stay empty if the file has no such entry at launch time, which is
    // how a choice not yet written out would show up.
    QString languageOnDisk;
    QStringList preferredOnDisk;
    int launches = 0;
    int quits = 0;
};

// The log is captured by reference and must outlive the returned Relauncher; the file path is
// copied. The starts argument is the result the fake launch reports, so a caller can play both a
// successful and a failed start.
Relauncher recordingRelauncher(LaunchLog &log, const QString &settingsFile, bool starts)
{
    return Relauncher{
        [&log, settingsFile, starts](const QString &program, const QStringList &arguments) {
            ++log.launches;
            log.program = program;
            log.arguments = arguments;
            // Read the file itself, the way the new process will.
            QFile file(settingsFile);
            if (file.open(QIODevice::ReadOnly)) {
                for (const QByteArray &line : file.readAll().split('\n')) {
                    // The prefix is matched at the start of the line and then cut off: "language="
                    // has 9 characters and "preferredLanguages=" has 19. A stored list separates
                    // its items with a comma and a space, so "cs, en" would give two entries.
                    if (line.startsWith("language="))
                        log.languageOnDisk = QString::fromUtf8(line.mid(9));
                    if (line.startsWith("preferredLanguages="))
                        log.preferredOnDisk = QString::fromUtf8(line.mid(19)).split(QStringLiteral(", "));
                }
            }
            return starts;
        },
        [&log] { ++log.quits; },
    };
}

} // namespace

class TestLanguage : public QObject
{
    Q_OBJECT

private:
    ConfigHome m_config;

private Q_SLOTS:
    // Runs before anything reads the flag: the process's own flag follows the
    // stored list ahead of the system's languages (German here, see the CMake
    // environment).
    void initTestCase()
    {
        // Precondition for what follows: the system alone would not give Czech, so a Czech flag
        // can only come from the stored list.
        QVERIFY(!L::czechFor(QLocale::system().uiLanguages()));
        // Needed here as well, because Qt Test runs initTestCase() before the first init().
        QVERIFY(m_config.reset());
        Defaults standard = Defaults::standard();
        L::setChoice(L::Choice::czech, standard);
        // This first read fixes the flag, so it has to come after the Czech choice is stored.
        QVERIFY(L::isCzech());
        L::setChoice(L::Choice::english, standard);
        QVERIFY2(L::isCzech(), "fixed for the process");
        QCOMPARE(L::pick(QStringLiteral("ano"), QStringLiteral("yes")), QStringLiteral("ano"));
        L::overrideForTesting(false);
        QCOMPARE(L::pick(QStringLiteral("ano"), QStringLiteral("yes")), QStringLiteral("yes"));
        // Dropping the override returns to the fixed value and does not read the settings again:
        // English is stored by now, yet the flag is still Czech.
        L::overrideForTesting(std::nullopt);
        QVERIFY(L::isCzech());
    }

    void init() { QVERIFY(m_config.reset()); }

    void choicesAndRawValues()
    {
        QCOMPARE(L::allChoices.size(), std::size_t(3));
        QCOMPARE(L::allChoices[0], L::Choice::system);
        QCOMPARE(L::allChoices[1], L::Choice::english);
        QCOMPARE(L::allChoices[2], L::Choice::czech);
        // Each choice must survive the trip to its raw value and back, since the raw value is what
        // the settings keep.
        for (const L::Choice choice : L::allChoices)
            QCOMPARE(L::choiceFromRawValue(L::rawValue(choice)), choice);
        QCOMPARE(L::rawValue(L::Choice::system), QStringLiteral("system"));
        QCOMPARE(L::rawValue(L::Choice::english), QStringLiteral("en"));
        QCOMPARE(L::rawValue(L::Choice::czech), QStringLiteral("cs"));
        // Matching is exact: other letter case, a leading space, a region suffix or a full
        // language name gives no choice.
        for (const char *raw : {"", "CS", " cs", "cs-CZ", "sk", "english", "System"})
            QVERIFY2(!L::choiceFromRawValue(QString::fromUtf8(raw)), raw);
    }

    void czechForFirstLanguage_data()
    {
        QTest::addColumn<QStringList>("languages");
        QTest::addColumn<bool>("czech");
        QTest::newRow("cs") << QStringList{"cs"} << true;
        QTest::newRow("cs-CZ") << QStringList{"cs-CZ", "en"} << true;
        // Slovak counts as Czech here.
        QTest::newRow("sk-SK") << QStringList{"sk-SK"} << true;
        // Only the first language decides, and its region does not matter, so the Czech entry in
        // second place is ignored.
        QTest::newRow("en-CZ") << QStringList{"en-CZ", "cs"} << false;
        QTest::newRow("de") << QStringList{"de"} << false;
        QTest::newRow("empty list") << QStringList() << false;
        QTest::newRow("case matters") << QStringList{"CS"} << false;
    }
    void czechForFirstLanguage()
    {
        QFETCH(QStringList, languages);
        QFETCH(bool, czech);
        QCOMPARE(L::czechFor(languages), czech);
    }

    void storedListComesBeforeTheSystems_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<bool>("czech");
        // A null QByteArray means that no preferredLanguages line is written at all.
        QTest::newRow("no list, Czech system") << QByteArray() << QStringList{"cs-CZ"} << true;
        QTest::newRow("no list, German system") << QByteArray() << QStringList{"de-DE"} << false;
        QTest::newRow("cs over German system") << QByteArray("cs") << QStringList{"de-DE"} << true;
        QTest::newRow("en over Czech system") << QByteArray("en") << QStringList{"cs-CZ"} << false;
        // "@Invalid()" is how QSettings writes an empty list. It counts as no list, so the
        // system's Slovak decides and the result is Czech.
        QTest::newRow("empty list, Slovak system") << QByteArray("@Invalid()") << QStringList{"sk"} << true;
        // The stored value has the wrong type and is passed over. Had its "en" been used, the
        // result would be false.
        QTest::newRow("not a list, Czech system") << QByteArray("@ByteArray(en)") << QStringList{"cs"} << true;
    }
    void storedListComesBeforeTheSystems()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, system);
        QFETCH(bool, czech);
        Defaults defaults(QStringLiteral("lang"));
        QFile file(defaults.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + (stored.isNull() ? QByteArray() : "preferredLanguages=" + stored + "\n"));
        file.close();
        QCOMPARE(L::czechFor(L::preferredLanguages(defaults, system)), czech);
    }

    void readingTheChoice_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<L::Choice>("choice");
        QTest::newRow("absent") << QByteArray() << L::Choice::system;
        QTest::newRow("cs") << QByteArray("cs") << L::Choice::czech;
        QTest::newRow("en") << QByteArray("en") << L::Choice::english;
        QTest::newRow("system") << QByteArray("system") << L::Choice::system;
        // A language outside the known choices falls back to following the system, as do empty
        // text and a list.
        QTest::newRow("de") << QByteArray("de") << L::Choice::system;
        QTest::newRow("empty text") << QByteArray("") << L::Choice::system;
        // The comma turns the value into a list when the file is read, so it is not taken as "cs".
        QTest::newRow("a list") << QByteArray("cs, en") << L::Choice::system;
    }
    void readingTheChoice()
    {
        QFETCH(QByteArray, stored);
        QFETCH(L::Choice, choice);
        Defaults defaults(QStringLiteral("lang"));
        QFile file(defaults.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[General]\n" + (stored.isNull() ? QByteArray() : "language=" + stored + "\n"));
        file.close();
        QCOMPARE(L::choice(defaults), choice);
    }

    void storingTheChoice_data()
    {
        QTest::addColumn<L::Choice>("choice");
        QTest::addColumn<QString>("language");
        // An empty optional means the preferredLanguages entry must be gone, which differs from an
        // entry holding an empty list.
        QTest::addColumn<std::optional<QStringList>>("preferred");
        QTest::newRow("czech") << L::Choice::czech << QStringLiteral("cs") << std::optional(QStringList{"cs"});
        QTest::newRow("english") << L::Choice::english << QStringLiteral("en") << std::optional(QStringList{"en"});
        QTest::newRow("system") << L::Choice::system << QStringLiteral("system") << std::optional<QStringList>();
    }
    void storingTheChoice()
    {
        QFETCH(L::Choice, choice);
        QFETCH(QString, language);
        QFETCH(std::optional<QStringList>, preferred);
        Defaults defaults(QStringLiteral("lang"));
        // A list left from before makes the "system" row meaningful: setChoice() has to remove it,
        // because a leftover "de" would still come ahead of the system's languages.
        Settings::preferredLanguages.write(defaults, {QStringLiteral("de")});
        L::setChoice(choice, defaults);
        QCOMPARE(Settings::language.read(defaults), language);
        QCOMPARE(Settings::preferredLanguages.read(defaults), preferred);
        QCOMPARE(L::choice(defaults), choice);
    }

    void choosingCzechRelaunchesInCzech()
    {
        Defaults defaults(QStringLiteral("lang"));
        L::setChoice(L::Choice::czech, defaults);
        LaunchLog log;
        // The launch reports success, so the call returns true and the running instance is asked
        // to quit once.
        QVERIFY(L::relaunchInNewLanguage(defaults, recordingRelauncher(log, defaults.filePath(), true)));
        QCOMPARE(log.launches, 1);
        QCOMPARE(log.program, QCoreApplication::applicationFilePath());
        QCOMPARE(log.arguments, QStringList{QStringLiteral("--settings")});
        // These values were read inside the launch callback, so they show that the choice was on
        // disk before the new process could start and read it.
        QCOMPARE(log.languageOnDisk, QStringLiteral("cs"));
        QCOMPARE(log.preferredOnDisk, QStringList{QStringLiteral("cs")});
        QCOMPARE(log.quits, 1);

        // What the new process decides from that file, whatever the system says.
        const Defaults next(QStringLiteral("lang"));
        // The system list is English on purpose: only the stored "cs" can make this true.
        QVERIFY(L::czechFor(L::preferredLanguages(next, {QStringLiteral("en-US")})));
    }

    void failedLaunchKeepsThisInstanceAndTheChoice()
    {
        Defaults defaults(QStringLiteral("lang"));
        L::setChoice(L::Choice::english, defaults);
        LaunchLog log;
        // The expected warning must be announced before the call that prints it; the test also
        // fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("could not start a new instance")));
        QVERIFY(!L::relaunchInNewLanguage(defaults, recordingRelauncher(log, defaults.filePath(), false)));
        QCOMPARE(log.launches, 1);
        // Quitting after a failed launch would leave the user with no running instance, so quit
        // must not be called. The stored choice stays and can take effect at the next start.
        QCOMPARE(log.quits, 0);
        QCOMPARE(L::choice(defaults), L::Choice::english);
        QCOMPARE(Settings::preferredLanguages.read(defaults), QStringList{QStringLiteral("en")});
    }

    void systemLauncherReportsAProgramThatCannotStart()
    {
        // Uses the real launcher with a path that does not exist. A failed start has to come back
        // as false, since that result is what keeps the old instance running in the test above.
        QVERIFY(!Relauncher::system().launch(m_config.path() + QStringLiteral("/no-such-program"),
                                             {QStringLiteral("--settings")}));
    }

    void standardDomainIsUsedWithoutArguments()
    {
        // Without a Defaults argument, both setting and reading the choice go to
        // Defaults::standard(), here the file tst_language.conf in the test's configuration
        // folder.
        L::setChoice(L::Choice::czech);
        QCOMPARE(L::choice(), L::Choice::czech);
        QCOMPARE(Settings::language.read(Defaults::standard()), QStringLiteral("cs"));
        QVERIFY(QFile::exists(m_config.path() + QStringLiteral("/tst_language.conf")));
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
