// What each area's log says by default: warnings and the few info lines a
// user needs, never debug output unless QT_LOGGING_RULES asks for it.

#include "DataLog.h"
#include "FileLog.h"
#include "OverlayLog.h"
#include "PlatformLog.h"
#include "ShellLog.h"
#include "UiLog.h"

#include <QCoreApplication>
#include <QTest>

using Category = const QLoggingCategory &(*)();
// Makes the function pointer type storable in a QVariant, which QTest::addColumn and QFETCH need
// to carry it from the table to the test.
Q_DECLARE_METATYPE(Category)

class TestLogging : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quietByDefault_data();
    void quietByDefault();
    void debugWhenAsked();
};

void TestLogging::quietByDefault_data()
{
    QTest::addColumn<Category>("category");
    QTest::addColumn<bool>("info");
    // The row name is also test data: quietByDefault() compares it with the category's own name,
    // so it must be spelled exactly as the category is, not as a free description.
    const auto row = [](const char *name, Category category, bool info) { QTest::newRow(name) << category << info; };
    row("velbo.platform", &lcDesktop, true);
    row("velbo.platform.hotkey", &lcHotKey, true);
    row("velbo.platform.activity", &lcActivity, true);
    row("velbo.platform.stacking", &lcStack, true);
    row("velbo.platform.pointer", &lcPointer, true);
    row("velbo.platform.speech", &lcSpeech, true);
    row("velbo.platform.screenreader", &lcScreenReader, true);
    row("velbo.platform.location", &lcPosition, true);
    row("velbo.ui.palette", &lcColorScheme, true);
    row("velbo.ui.picker", &lcPicker, true);
    row("velbo.ui.resources", &lcResources, true);
    row("velbo.shell.instance", &lcInstance, true);
    row("velbo.shell.updates", &lcUpdates, true);
    row("velbo.shell.relocation", &lcRelocation, true);
    row("velbo.shell.crash", &lcCrash, true);
    row("velbo.data.settings", &lcSettings, true);
    row("velbo.data.language", &lcLanguage, true);
    row("velbo.data.service", &lcService, true);
    row("velbo.data.store", &lcStore, true);
    row("velbo.data.network", &lcNetwork, true);
    row("velbo.data.files", &lcFiles, true);
    // The board's frame timings are for whoever measures them.
    row("velbo.overlay", &lcOverlay, false);
}

void TestLogging::quietByDefault()
{
    QFETCH(Category, category);
    QFETCH(bool, info);
    const QLoggingCategory &log = category();
    // Wrapping both sides makes this compare text rather than pointers. For the row
    // "velbo.overlay", lcOverlay() has to report that same string.
    QCOMPARE(QLatin1String(log.categoryName()), QLatin1String(QTest::currentDataTag()));
    QVERIFY(!log.isDebugEnabled());
    QCOMPARE(log.isInfoEnabled(), info);
    QVERIFY(log.isWarningEnabled());
}

void TestLogging::debugWhenAsked()
{
    // What QT_LOGGING_RULES=velbo.platform.stacking.debug=true sets.
    QLoggingCategory::setFilterRules(QStringLiteral("velbo.platform.stacking.debug=true\nvelbo.overlay.info=true"));
    // New rules reach categories that already exist, so the accessor used by the earlier rows now
    // answers differently.
    QVERIFY(lcStack().isDebugEnabled());
    QVERIFY(lcOverlay().isInfoEnabled());
    // A category that no rule names keeps its default.
    QVERIFY(!lcInstance().isDebugEnabled());
    // Filter rules are process-wide and each call replaces the previous set, so an empty string
    // drops both rules and brings the defaults back.
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!lcStack().isDebugEnabled());
}

int main(int argc, char **argv)
{
    // The defaults themselves, whatever the caller's environment asks for.
    qunsetenv("QT_LOGGING_RULES");
    qunsetenv("QT_LOGGING_CONF");
    // Constructed after both variables are unset, because Qt reads them while the application
    // object is set up, and they take precedence over setFilterRules(). In the other order a
    // caller's "*.debug=true" would fail the quiet rows.
    QCoreApplication app(argc, argv);
    TestLogging test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logging.moc"
