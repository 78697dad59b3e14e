/*
 * Checks that Qt's own error texts change language when its catalogue is installed, and stay
 * English otherwise. The probe is the reason Qt gives for failing to open a missing file, read
 * before and after QtTranslations::install(). Installed translators affect the whole application,
 * so cleanup() takes them out after each row.
 */
#include "MissingTool.h"
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

// Qt's own words (here the reason a file cannot be opened) follow the
// application's language once its catalogue is installed.
class TestQtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void reasonsFollowTheLanguage_data();
    void reasonsFollowTheLanguage();
    void noCatalogueLeavesEnglish();

private:
    // A folder without any catalogue, to make the installation fail.
    QTemporaryDir m_empty;
};

void TestQtTranslations::cleanup()
{
    // Translators are found as children of the application object. One left installed would break
    // the next row, which expects to start with English texts. The loop walks a separate list, so
    // deleting the children meanwhile is fine.
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

// Why opening a file that is not there fails, as Qt words it.
static QString missingFileReason()
{
    QFile file(QStringLiteral("/nonexistent/velbo/departures.json"));
    return file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
}

void TestQtTranslations::reasonsFollowTheLanguage_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("czech") << true << true << QStringLiteral("Nepodařilo se najít žádný takový soubor nebo adresář");
    // For English nothing gets installed, and false is the expected result, because Qt's built-in
    // texts are already English.
    QTest::newRow("english") << false << false << QStringLiteral("No such file or directory");
}

void TestQtTranslations::reasonsFollowTheLanguage()
{
    QFETCH(bool, czech);
    if (!QFile::exists(QtTranslations::systemFolder() + QStringLiteral("/qtbase_cs.qm")))
        VELBO_MISSING_TOOL("Qt's Czech translations (qt6-translations-l10n) are not installed");
    QCOMPARE(missingFileReason(), QStringLiteral("No such file or directory"));
    QTEST(QtTranslations::install(*QCoreApplication::instance(), czech, QtTranslations::systemFolder()), "installed");
    QTEST(missingFileReason(), "reason");
    // A save that cannot start says why in the same words.
    QSaveFile save(QStringLiteral("/nonexistent/velbo/departures.json"));
    QVERIFY(!save.open(QIODevice::WriteOnly));
    // Tested with contains(), so the message may have more text around the translated reason.
    QVERIFY2(save.errorString().contains(missingFileReason()), qPrintable(save.errorString()));
}

void TestQtTranslations::noCatalogueLeavesEnglish()
{
    QVERIFY(m_empty.isValid());
    // Czech is asked for, but the folder has no catalogue: install() must return false and leave
    // no translator behind on the application.
    QVERIFY(!QtTranslations::install(*QCoreApplication::instance(), true, m_empty.path()));
    QVERIFY(QCoreApplication::instance()->findChildren<QTranslator *>().isEmpty());
    QCOMPARE(missingFileReason(), QStringLiteral("No such file or directory"));
}

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
