/*
 * Checks how the install identifier is read from a settings file, when a stored one is replaced,
 * and how long it stays fixed. The table-driven test writes a raw settings file, loads the
 * identifier through a Defaults object on that file, then looks at both the returned value and
 * what is stored afterwards. The last test works on the process-wide identifier instead, which
 * depends on being asked for the first time there.
 */
#include "ConfigHome.h"
#include "Defaults.h"
#include "InstallID.h"

#include <QFile>
#include <QTest>

namespace {

const QString key = QStringLiteral("installID");

} // namespace

class TestInstallID : public QObject
{
    Q_OBJECT

private:
    ConfigHome m_config;

private Q_SLOTS:
    void init() { QVERIFY(m_config.reset()); }

    // The stored line, and whether it is kept exactly.
    void storedIdentifierIsKeptOnlyInCanonicalForm_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("kept");
        // A null QByteArray makes the test leave the installID line out, while the "empty" row
        // below writes the key with nothing after the equals sign.
        QTest::newRow("absent") << QByteArray() << false;
        QTest::newRow("lower case") << QByteArray("9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5b") << true;
        QTest::newRow("upper case") << QByteArray("9B2F4A1C-3D5E-4F60-8A7B-0C1D2E3F4A5B") << true;
        QTest::newRow("mixed case") << QByteArray("9b2F4a1C-3d5e-4F60-8a7b-0C1d2e3f4a5B") << true;
        QTest::newRow("nil") << QByteArray("00000000-0000-0000-0000-000000000000") << true;
        QTest::newRow("braces") << QByteArray("{9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5b}") << false;
        QTest::newRow("no hyphens") << QByteArray("9b2f4a1c3d5e4f608a7b0c1d2e3f4a5b") << false;
        QTest::newRow("hyphens moved") << QByteArray("9b2f4a1c3-d5e-4f60-8a7b-0c1d2e3f4a5b") << false;
        QTest::newRow("not hex") << QByteArray("9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5g") << false;
        QTest::newRow("too long") << QByteArray("9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5b0") << false;
        // In the settings format the quotes preserve the leading space, so this value has the
        // right 36 characters, but one is a space and everything after it is shifted by one.
        QTest::newRow("quoted space") << QByteArray("\" 9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5\"") << false;
        QTest::newRow("not a uuid") << QByteArray("hello") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("bytes") << QByteArray("@ByteArray(9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5b)") << false;
        QTest::newRow("list") << QByteArray("9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5b, x") << false;
    }
    void storedIdentifierIsKeptOnlyInCanonicalForm()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, kept);
        Defaults defaults(QStringLiteral("ids"));
        QFile file(defaults.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The unrelated stopID entry is there to show, at the end, that replacing the identifier
        // leaves its neighbours alone.
        file.write("[General]\nstopID=x\n" + (line.isNull() ? QByteArray() : "installID=" + line + "\n"));
        file.close();

        const QString id = UsageCount::loadInstallID(defaults);
        if (kept) {
            // No case folding here: an upper or mixed case identifier must come back exactly as
            // stored.
            QCOMPARE(id, QString::fromLatin1(line));
        } else {
            QVERIFY(UsageCount::isCanonicalUUID(id));
            QCOMPARE(id, id.toLower());
            // Compared in lower case, so a rejected value cannot pass as new merely by having been
            // normalised.
            QVERIFY(id != QString::fromLatin1(line).toLower());
        }
        QCOMPARE(defaults.text(key), id);
        // A replacement has to be written back, or each load would produce another identifier.
        QCOMPARE(UsageCount::loadInstallID(defaults), id);
        QCOMPARE(defaults.text(QStringLiteral("stopID")), QStringLiteral("x"));
    }

    void freshIdentifiersDiffer()
    {
        Defaults first(QStringLiteral("a"));
        Defaults second(QStringLiteral("b"));
        QVERIFY(UsageCount::loadInstallID(first) != UsageCount::loadInstallID(second));
    }

    void processIdentifierIsFixedOnFirstUse()
    {
        // This must be the first use in the process; a value fixed by an earlier test would not
        // match the settings that init() has reset since.
        const QString id = UsageCount::installID();
        QCOMPARE(Defaults::standard().text(key), id);
        Defaults::standard().setText(key, QStringLiteral("9b2f4a1c-3d5e-4f60-8a7b-0c1d2e3f4a5b"));
        QCOMPARE(UsageCount::installID(), id);
    }
};

QTEST_GUILESS_MAIN(TestInstallID)
#include "tst_installid.moc"
