/*
 * Checks the table of settings entries, Settings::all, against the files in which Defaults stores
 * them. visitKey and std::apply walk the table, so the round trip takes in a new entry without a
 * new test, with a sample overload supplying a value of its type. The other tests pin the stored
 * names, what checked entries accept, and how a file in the earlier form reads. init resets the
 * folder before each test and data row, because rows of one test reuse the same domain name.
 */
#include "ConfigHome.h"
#include "Settings.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <optional>

namespace {

// decltype of the table carries const, which std::tuple_size_v would tolerate but a reference it
// would not, so both are stripped.
constexpr std::size_t keyCount = std::tuple_size_v<std::remove_cvref_t<decltype(Settings::all)>>;

// Calls `visit` with the table's entry at `index`.
template<typename Visit>
void visitKey(std::size_t index, Visit &&visit)
{
    // Entries differ in type, so a run-time index cannot pick one with std::get. The fold compares
    // i with index for each entry, left to right, and calls visit on the match; an index past the
    // end calls nothing. visit must compile for every entry type and return void, as the other
    // branch does.
    std::apply(
        [&](const auto &...keys) {
            std::size_t i = 0;
            ((i++ == index ? visit(keys) : void()), ...);
        },
        Settings::all);
}

// A value other than the entry's fallback, of its type, that its check accepts.
QString sample(const Settings::Key<QString> &key)
{
    // Any text entry with a check gets a UUID. A new entry whose check wants another form needs
    // its own sample, or the round trip fails at the read.
    return key.check ? QStringLiteral("0f8e2d1c-3b4a-4e5f-8a9b-7c6d5e4f3a2b") : QStringLiteral("Anděl · 1");
}
qint64 sample(const Settings::Key<qint64> &key)
{
    // Clamping keeps the sample readable: boardSize falls back to 0, so 7 becomes its upper end,
    // 2. A fallback already at the upper end would come back unchanged and fail the test's
    // inequality check.
    return key.clamped(key.fallback + 7);
}
bool sample(const Settings::Key<bool> &key)
{
    return !key.fallback;
}
double sample(const Settings::Key<double> &key)
{
    return key.fallback + 12.5;
}
QByteArray sample(const Settings::Key<QByteArray> &)
{
    return QByteArrayLiteral("[{\"id\":\"U1\"}]");
}
QStringList sample(const Settings::Key<QStringList> &)
{
    // Two items, because the INI format writes a list of one like plain text.
    return {QStringLiteral("cs"), QStringLiteral("en")};
}
Defaults::TextDictionary sample(const Settings::Key<Defaults::TextDictionary> &)
{
    return {{QStringLiteral("U1"), QStringLiteral("Europe/Prague")}};
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private:
    ConfigHome m_config;

private Q_SLOTS:
    void init() { QVERIFY(m_config.reset()); }

    // The names are the stored format: a renamed entry would lose what users saved.
    void namesAreTheStoredOnes()
    {
        QStringList names;
        std::apply([&](const auto &...keys) { (names.append(QString(keys.name)), ...); }, Settings::all);
        // Two entries under one name would overwrite each other's value; the set drops duplicates,
        // so the sizes then differ.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        names.sort();
        // These are names as stored, not C++ names: boardDimmed and showInTaskbar, used further
        // down, are not among them. A new table entry has to be added here too. Both lists are
        // sorted, so table order does not matter.
        QStringList stored{"stopID",         "stopName",
                           "platformCode",   "platformType",
                           "locality",       "additionalPlatforms",
                           "history",        "timeZones",
                           "boardRows",      "boardSize",
                           "boardOnDesktop", "boardX",
                           "boardY",         "boardDisplay",
                           "showsVehicles",  "runsOnScreenEdge",
                           "cinemaMode",     "showInDock",
                           "welcomed",       "loginItemDefaulted",
                           "language",       "preferredLanguages",
                           "installID",      "timeZone",
                           "timeZoneStopID", "sendCrashReports",
                           "AppleLanguages"};
        stored.sort();
        QCOMPARE(names, stored);
    }

    void everyKeyReadsItsFallbackAndRoundTrips_data()
    {
        // The row carries an index because a column has one type and the entries have several.
        QTest::addColumn<int>("index");
        for (std::size_t i = 0; i < keyCount; ++i)
            visitKey(i, [&](const auto &key) { QTest::newRow(key.name.data()) << int(i); });
    }

    void everyKeyReadsItsFallbackAndRoundTrips()
    {
        QFETCH(int, index);
        visitKey(std::size_t(index), [](const auto &key) {
            // Two objects on one domain: the reader exists before the write, so it must notice
            // what the writer changes later.
            Defaults writer(QStringLiteral("table"));
            const Defaults reader(QStringLiteral("table"));
            QVERIFY(!key.isStored(reader));
            QVERIFY(!key.read(reader));
            QCOMPARE(key.value(reader), key.fallbackValue());

            const auto value = sample(key);
            // With a sample equal to the fallback, value() would pass even if nothing had been
            // stored.
            QVERIFY(value != key.fallbackValue());
            QVERIFY(key.write(writer, value));
            QVERIFY(key.isStored(reader));
            QCOMPARE(key.read(reader), std::optional(value));
            QCOMPARE(key.value(reader), value);
            // The entry writes under its name, as any other reader of the file sees it.
            QVERIFY(reader.keys().contains(QString(key.name)));

            // The reader has already seen the stored value, so this also shows that it does not
            // hold on to it after the removal.
            QVERIFY(key.remove(writer));
            QVERIFY(!key.isStored(reader));
            QCOMPARE(key.value(reader), key.fallbackValue());
        });
    }

    // What an entry's check refuses reads as none, so as the fallback; a range
    // whose outside reads as its nearest end gives that end.
    void checkedKeysReadWhatTheyAccept_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("read"); // invalid: none

        const QVariant none;
        // boardRows accepts 2 to 8, ends included; 1 and 9 give none rather than 2 or 8.
        QTest::newRow("rows below") << "boardRows"
                                    << "1" << none;
        QTest::newRow("fewest rows") << "boardRows"
                                     << "2" << QVariant(qint64(2));
        QTest::newRow("most rows") << "boardRows"
                                   << "8" << QVariant(qint64(8));
        QTest::newRow("rows above") << "boardRows"
                                    << "9" << none;
        // boardSize runs from 0 to 2: -3 is read as 0 and 7 as 2.
        QTest::newRow("size below") << "boardSize"
                                    << "-3" << QVariant(qint64(0));
        QTest::newRow("size inside") << "boardSize"
                                     << "1" << QVariant(qint64(1));
        QTest::newRow("size above") << "boardSize"
                                    << "7" << QVariant(qint64(2));
        // QUuid writes lower case, so returning a parsed and reformatted ID would change these
        // letters.
        const QString upperUUID = QStringLiteral("6F1C2A8E-4B0D-4C3E-9F7A-1D2E3F405162");
        QTest::newRow("install ID, kept as stored") << "installID" << upperUUID << QVariant(upperUUID);
        // QUuid parses the braced form too, so parsing alone is not enough of a check.
        QTest::newRow("install ID in braces") << "installID"
                                              << "{" + upperUUID + "}" << none;
        QTest::newRow("install ID, not one") << "installID"
                                             << "anonymous" << none;
    }

    void checkedKeysReadWhatTheyAccept()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(QVariant, read);
        Defaults defaults(QStringLiteral("checked"));
        // Stored as plain text under the name, past the entry's own write, so that refused values
        // reach the file.
        QVERIFY(defaults.setText(key, stored));
        bool found = false;
        std::apply(
            [&](const auto &...keys) {
                const auto check = [&](const auto &entry) {
                    if (QString(entry.name) != key)
                        return;
                    found = true;
                    const auto value = entry.read(defaults);
                    // No value maps to an invalid QVariant, the form the rows use for none.
                    QCOMPARE(value ? QVariant::fromValue(*value) : QVariant(), read);
                    QCOMPARE(entry.value(defaults), value.value_or(entry.fallbackValue()));
                };
                (check(keys), ...);
            },
            Settings::all);
        // A misspelled key in a row would match no entry and otherwise pass unchecked.
        QVERIFY(found);
    }

    // A file an earlier version wrote reads through the table as it did by hand.
    void earlierFileReadsTheSame()
    {
        Defaults defaults(QStringLiteral("former"));
        // QFile::copy does not replace an existing file, so creating the Defaults object must not
        // have made one yet.
        QVERIFY(QFile::copy(QStringLiteral(VELBO_TEST_DATA_DIR "/fixtures/settings/former.conf"), defaults.filePath()));
        using namespace Settings;
        QCOMPARE(stopID.read(defaults), QStringLiteral("cz_road:czbp_9a7f1c0e2b4d4e6f8a10"));
        QCOMPARE(stopName.value(defaults), QStringLiteral("Náměstí Míru"));
        QCOMPARE(platformCode.read(defaults), QStringLiteral("B"));
        QCOMPARE(platformType.read(defaults), std::nullopt);
        QCOMPARE(locality.read(defaults), QStringLiteral("Praha"));
        QCOMPARE(boardRows.value(defaults), 6);
        QCOMPARE(showsVehicles.value(defaults), false);
        QCOMPARE(boardX.read(defaults), 120.5);
        QVERIFY(!boardY.isStored(defaults));
        QCOMPARE(boardY.value(defaults), 0.0);
        QCOMPARE(language.value(defaults), QStringLiteral("cs"));
        // The language list under its earlier name, until the migration moves it.
        QCOMPARE(formerPreferredLanguages.value(defaults), QStringList{QStringLiteral("cs")});
        QVERIFY(!preferredLanguages.isStored(defaults));
        QCOMPARE(history.value(defaults),
                 QByteArray("[{\"id\":\"cz_road:czbp_9a7f1c0e2b4d4e6f8a10\",\"name\":\"Náměstí Míru\"}]"));
        QCOMPARE(timeZones.value(defaults),
                 (Defaults::TextDictionary{{"cz_road:czbp_9a7f1c0e2b4d4e6f8a10", "Europe/Prague"}}));
        // Stored but empty is not the same as absent; isStored tells them apart.
        QVERIFY(additionalPlatforms.isStored(defaults));
        QCOMPARE(additionalPlatforms.value(defaults), QByteArray());
        QCOMPARE(installID.read(defaults), QStringLiteral("6F1C2A8E-4B0D-4C3E-9F7A-1D2E3F405162"));
        // Keys the file never held read as their fallbacks.
        QCOMPARE(boardDimmed.value(defaults), false);
        QCOMPARE(showInTaskbar.value(defaults), true);
        QCOMPARE(boardSize.value(defaults), 0);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
