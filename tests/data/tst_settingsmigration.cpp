/*
 * Tests SettingsMigration::run, which fills a target domain from the first earlier domain that
 * holds a stop and moves the language list to its own name. place() puts fixtures where the
 * domains keep their files, the run works through a Defaults object, and results are checked both
 * through that object and on disk. Files must be in place, and the states to compare recorded,
 * before the run. init resets the shared folder ahead of each test and data row.
 */
#include "ConfigHome.h"
#include "Defaults.h"
#include "L.h"
#include "Settings.h"
#include "SettingsMigration.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

namespace {

const QString formerDomain = QStringLiteral("app.example.former");
const QString bareDomain = QStringLiteral("Ostrelle");
const QString currentDomain = QStringLiteral("app.example.current");

QString fixture(const QString &name)
{
    return QStringLiteral(VELBO_TEST_DATA_DIR "/fixtures/settings/") + name;
}

// Every key with its value as a fresh read of the file gives it.
QVariantMap contents(const QString &path)
{
    // QSettings objects on one file share their state within a process. Reading a copy under
    // another path gives what is on disk instead of what a live Defaults object may hold. If the
    // path has no file, the copy fails and the map is empty.
    const QString copy = path + QStringLiteral(".copy");
    // QFile::copy does not overwrite, so a leftover copy would be read in place of the present
    // contents.
    QFile::remove(copy);
    QFile::copy(path, copy);
    const QSettings settings(copy, QSettings::IniFormat);
    QVariantMap map;
    for (const QString &key : settings.allKeys())
        map.insert(key, settings.value(key));
    // The copy lies in the same folder as the domains' files, so it must not stay behind.
    QFile::remove(copy);
    return map;
}

} // namespace

class TestSettingsMigration : public QObject
{
    Q_OBJECT

private:
    ConfigHome m_config;

    QString domainFile(const QString &domain) const
    {
        return m_config.path() + u'/' + domain + QStringLiteral(".conf");
    }

    void place(const QString &fixtureName, const QString &domain)
    {
        // An empty name leaves the domain without a file. A failed QVERIFY returns from this
        // helper only; the test is marked failed but its caller runs on.
        if (!fixtureName.isEmpty())
            QVERIFY(QFile::copy(fixture(fixtureName), domainFile(domain)));
    }

private Q_SLOTS:
    // place() depends on this reset: QFile::copy refuses to replace a file left by the row before.
    void init() { QVERIFY(m_config.reset()); }

    // Which earlier domain, if any, is copied, from the fixture in each place.
    void firstQualifyingDomainIsCopied_data()
    {
        // The first three columns name the fixture placed in each domain, empty for no file. The
        // last is the domain expected as the source, empty when nothing may be copied.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("former");
        QTest::addColumn<QString>("bare");
        QTest::addColumn<QString>("copied");

        // A stop in the current domain ends the matter, although both earlier domains would
        // qualify.
        QTest::newRow("current has a stop") << "bare.conf"
                                            << "former.conf"
                                            << "bare.conf"
                                            << "";
        QTest::newRow("both qualify: former wins") << ""
                                                   << "former.conf"
                                                   << "bare.conf" << formerDomain;
        QTest::newRow("former only") << ""
                                     << "former.conf"
                                     << "" << formerDomain;
        QTest::newRow("bare only") << ""
                                   << ""
                                   << "bare.conf" << bareDomain;
        // An earlier domain without a stop is passed over and does not end the search; the next
        // one is tried.
        QTest::newRow("former without stop") << ""
                                             << "nostop.conf"
                                             << "bare.conf" << bareDomain;
        QTest::newRow("former malformed") << ""
                                          << "malformed.conf"
                                          << "bare.conf" << bareDomain;
        // The current domain's file may exist: what counts is whether it has a stop, not whether
        // it is there.
        QTest::newRow("current without stop") << "nostop.conf"
                                              << "former.conf"
                                              << "" << formerDomain;
        QTest::newRow("no earlier domains") << ""
                                            << ""
                                            << ""
                                            << "";
        QTest::newRow("none has a stop") << "nostop.conf"
                                         << "nostop.conf"
                                         << "nostop.conf"
                                         << "";
    }
    void firstQualifyingDomainIsCopied()
    {
        QFETCH(QString, current);
        QFETCH(QString, former);
        QFETCH(QString, bare);
        QFETCH(QString, copied);
        place(current, currentDomain);
        place(former, formerDomain);
        place(bare, bareDomain);
        // Recorded before the Defaults object exists, so a write made by merely opening the domain
        // would show as well.
        const QByteArray currentBefore = TestFiles::read(domainFile(currentDomain));
        const QVariantMap currentKeys = contents(domainFile(currentDomain));

        Defaults target(currentDomain);
        const auto result = SettingsMigration::run(target, {formerDomain, bareDomain});

        QCOMPARE(result.value_or(QString()), copied);
        if (copied.isEmpty()) {
            // Bytes, not keys, are compared, so even a rewrite with equal values in another order
            // would fail. The fixtures used as current here must therefore hold no AppleLanguages
            // key, which the run would move even without a copy.
            QCOMPARE(TestFiles::read(domainFile(currentDomain)), currentBefore);
            return;
        }
        // Every key of the source, as stored; keys only the current domain had stay.
        QVariantMap expected = currentKeys;
        // Inserted over the current keys, so where both files have a key the source's value is the
        // expected one.
        const QVariantMap source = contents(domainFile(copied));
        for (auto it = source.begin(); it != source.end(); ++it)
            expected.insert(it.key(), it.value());
        // The language list under its own name.
        if (const QVariant list = expected.take(QStringLiteral("AppleLanguages")); list.isValid())
            expected.insert(QStringLiteral("preferredLanguages"), list);
        // Read from disk while target still lives, so the run itself must have written its changes
        // out by the time it returns.
        QCOMPARE(contents(domainFile(currentDomain)), expected);
    }

    void sourceStaysUntouched()
    {
        place(QStringLiteral("former.conf"), formerDomain);
        const QString path = domainFile(formerDomain);
        // An old time stamp shows any rewrite.
        QFile file(path);
        // setFileTime works only on an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-30);
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        // Read after the time stamp is set and the file closed, so nothing but the run can change
        // it from here.
        const QByteArray before = TestFiles::read(path);

        Defaults target(currentDomain);
        QCOMPARE(SettingsMigration::run(target, {formerDomain, bareDomain}), formerDomain);

        QCOMPARE(TestFiles::read(path), before);
        // Equal bytes alone would miss a rewrite with the same contents. Such a rewrite would move
        // the time from 30 days ago to now.
        QCOMPARE(QFileInfo(path).lastModified().toUTC(), old);
        // The full listing, hidden files included, shows that the run leaves no temporary or lock
        // file and creates none for the bare domain, which has no file here.
        const QStringList files = QDir(m_config.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        // entryList sorts by name, which puts the current domain's file first.
        QCOMPARE(files, (QStringList{currentDomain + QStringLiteral(".conf"), formerDomain + QStringLiteral(".conf")}));
    }

    void copiedValuesReadAsTheyDidThere()
    {
        place(QStringLiteral("former.conf"), formerDomain);
        Defaults target(currentDomain);
        // Neither key is a stop, so the target still takes a copy. The source's 6 then replaces
        // this 2, while onlyHere, unknown to the source, stays.
        QVERIFY(target.setInteger(QStringLiteral("boardRows"), 2));
        QVERIFY(target.setText(QStringLiteral("onlyHere"), QStringLiteral("kept")));
        QCOMPARE(SettingsMigration::run(target, {formerDomain}), formerDomain);

        const Defaults former(formerDomain);
        QCOMPARE(target.integer(QStringLiteral("boardRows")), 6);
        QCOMPARE(target.text(QStringLiteral("stopName")), QStringLiteral("Náměstí Míru"));
        QCOMPARE(target.boolean(QStringLiteral("showsVehicles")), false);
        QCOMPARE(target.number(QStringLiteral("boardX")), 120.5);
        QCOMPARE(target.textList(QStringLiteral("preferredLanguages")), QStringList{QStringLiteral("cs")});
        QVERIFY(!target.contains(QStringLiteral("AppleLanguages")));
        QCOMPARE(target.textList(QStringLiteral("additionalPlatforms")), QStringList());
        QCOMPARE(target.data(QStringLiteral("history")), former.data(QStringLiteral("history")));
        // Equal bytes could still be wrong in both places, so the text is decoded as well. Without
        // a history the array is empty and the name compares as an empty string, which fails
        // cleanly.
        const QJsonArray history = QJsonDocument::fromJson(target.data(QStringLiteral("history")).value_or("")).array();
        QCOMPARE(history.at(0)[QStringLiteral("name")].toString(), QStringLiteral("Náměstí Míru"));
        QCOMPARE(target.textDictionary(QStringLiteral("timeZones")),
                 (Defaults::TextDictionary{{"cz_road:czbp_9a7f1c0e2b4d4e6f8a10", "Europe/Prague"}}));
        QCOMPARE(target.text(QStringLiteral("onlyHere")), QStringLiteral("kept"));

        // Settled: a second run finds a stop and reads nothing.
        QVERIFY(QFile::remove(domainFile(formerDomain)));
        // A different stop now lies under the former domain's name, so a second copy would change
        // the stop name checked below.
        place(QStringLiteral("bare.conf"), formerDomain);
        QCOMPARE(SettingsMigration::run(target, {formerDomain}), std::nullopt);
        QCOMPARE(target.text(QStringLiteral("stopName")), QStringLiteral("Náměstí Míru"));
    }

    void languageListTakesItsOwnName_data()
    {
        // The rows write raw lines instead of using a fixture, because the form of the stored
        // value is what differs.
        QTest::addColumn<QByteArray>("stored"); // the file's lines after [General]
        QTest::addColumn<std::optional<QStringList>>("list");
        QTest::addColumn<bool>("czech"); // on an English system
        const QByteArray stop = "stopID=U1\n";
        QTest::newRow("the old name") << stop + "AppleLanguages=cs\n" << std::optional(QStringList{"cs"}) << true;
        // Moving the list does not depend on a stop, unlike copying a domain.
        QTest::newRow("the old name, without a stop")
            << QByteArray("AppleLanguages=cs\n") << std::optional(QStringList{"cs"}) << true;
        // The older name is removed here too, though its value is not used.
        QTest::newRow("both names: the new one wins") << stop + "AppleLanguages=cs\npreferredLanguages=en\n"
                                                      << std::optional(QStringList{"en"}) << false;
        // @ByteArray(...) is how QSettings writes bytes. They are no list, so nothing is carried
        // over, yet the old key still goes.
        QTest::newRow("the old name holding no list") << stop + "AppleLanguages=@ByteArray(cs)\n"
                                                      << std::optional<QStringList>() << false;
    }

    // The language list was stored under the other platform's name: read once
    // from there, kept under its own name from then on.
    void languageListTakesItsOwnName()
    {
        QFETCH(QByteArray, stored);
        QFETCH(std::optional<QStringList>, list);
        QFETCH(bool, czech);
        QVERIFY(TestFiles::write(domainFile(currentDomain), "[General]\n" + stored));
        Defaults target(currentDomain);
        // The result names a copied domain only; moving the list within the current file still
        // returns none.
        QCOMPARE(SettingsMigration::run(target, {formerDomain}), std::nullopt);

        QCOMPARE(Settings::preferredLanguages.read(target), list);
        QVERIFY(!target.contains(QStringLiteral("AppleLanguages")));
        // Looks at the file as well, since the object could have dropped the key without having
        // written that.
        QVERIFY(!TestFiles::read(domainFile(currentDomain)).contains("AppleLanguages"));
        // The second argument stands for the system's languages. A stored cs gives Czech; a stored
        // en, or no list at all, gives English.
        QCOMPARE(L::czechFor(L::preferredLanguages(target, {QStringLiteral("en-US")})), czech);

        // Once: the next start finds nothing to carry over and writes nothing.
        const QByteArray after = TestFiles::read(domainFile(currentDomain));
        // A new object on the same domain plays the part of the next start.
        Defaults next(currentDomain);
        SettingsMigration::run(next, {formerDomain});
        QCOMPARE(TestFiles::read(domainFile(currentDomain)), after);
    }

    void ownDomainIsNeverASource()
    {
        // An installed build whose identifier is the former one: only the bare
        // domain can be copied.
        place(QStringLiteral("bare.conf"), bareDomain);
        // The list of earlier domains is the usual one, so its first entry is now the target
        // itself and has to be passed over.
        Defaults target(formerDomain);
        QCOMPARE(SettingsMigration::run(target, {formerDomain, bareDomain}), bareDomain);
        QCOMPARE(target.text(QStringLiteral("stopID")), QStringLiteral("cz_rail:czsp_2f1446fa75074b09978d"));
    }

    void unreadableSourceIsSkipped()
    {
        // A folder where the file should be.
        QVERIFY(QDir().mkpath(domainFile(formerDomain)));
        place(QStringLiteral("bare.conf"), bareDomain);
        Defaults target(currentDomain);
        // Failing to read the first source must not end the search or the run: the next domain is
        // still copied.
        QCOMPARE(SettingsMigration::run(target, {formerDomain, bareDomain}), bareDomain);
    }

    void earlierDomainsOfThisBuild()
    {
        const QStringList domains = SettingsMigration::earlierDomains();
        // Checked before the indexing below, which needs both entries; a failure returns from the
        // test here.
        QCOMPARE(domains.size(), 2);
        QVERIFY(!domains[0].isEmpty());
        QVERIFY(domains[0] != Defaults::currentDomain());
        QCOMPARE(domains[1], Defaults::executableName());

        // The standard run: a bare test build is its own second domain, so
        // only the former identifier's domain can be copied.
        place(QStringLiteral("former.conf"), domains[0]);
        SettingsMigration::run();
        // run() without arguments takes its target and sources from the build, so the copied stop
        // shows up in the standard store.
        QCOMPARE(Defaults::standard().text(QStringLiteral("stopName")), QStringLiteral("Náměstí Míru"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsMigration)
#include "tst_settingsmigration.moc"
