#include "Defaults.h"
#include "FakeLoginItemService.h"
#include "LoginItem.h"
#include "MissingTool.h"
#include "XdgAutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The Desktop Entry rules read back independently: the value's string
// escapes first, then the Exec quoting (\" \` \$ \\ inside double quotes),
// then %% for a percent sign. None for a value the rules do not allow.
std::optional<QStringList> parseExec(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            unescaped += value[i];
            continue;
        }
        if (++i >= value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's': unescaped += u' '; break;
        case 'n': unescaped += u'\n'; break;
        case 't': unescaped += u'\t'; break;
        case 'r': unescaped += u'\r'; break;
        case '\\': unescaped += u'\\'; break;
        default: return std::nullopt;
        }
    }
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\') {
                if (++i >= unescaped.size() || !QStringLiteral("\"`$\\").contains(unescaped[i]))
                    return std::nullopt;
                current += unescaped[i];
            } else {
                current += c;
            }
        } else if (c == u' ') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else if (c == u'"') {
            quoted = inArgument = true;
        } else if (QStringLiteral("\\`$'<>~|&;*?#()").contains(c)) {
            return std::nullopt; // reserved outside quotes
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    for (QString &argument : arguments) {
        QString plain;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%') {
                if (++i >= argument.size() || argument[i] != u'%')
                    return std::nullopt; // a field code: not ours
            }
            plain += argument[i];
        }
        argument = plain;
    }
    return arguments;
}

QString execLine(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("Exec="))
            return QString::fromUtf8(line.mid(5));
    }
    return {};
}


} // namespace

class TestLoginItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void onWritesAValidEntryThatRunsExactlyThePath_data();
    void onWritesAValidEntryThatRunsExactlyThePath();
    void pathsThatCannotBeWrittenAreRefused_data();
    void pathsThatCannotBeWrittenAreRefused();
    void offRemovesOnlyOurEntry();
    void hiddenOrForeignEntriesCountAsOff();
    void failingWriteLogsExactlyOneLine();
    void failureTextIsLoggedAsData();
    void switchRunsEveryTime();
    void bareBuildHasNoLoginItem();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestLoginItem::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
}

void TestLoginItem::onWritesAValidEntryThatRunsExactlyThePath_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("plain") << QByteArray("/usr/bin/velbo");
    QTest::newRow("spaces") << QByteArray("/home/jana/My Apps/velbo quay");
    QTest::newRow("double quote") << QByteArray("/opt/\"velbo\"/velbo");
    QTest::newRow("single quote") << QByteArray("/opt/it's/velbo");
    QTest::newRow("dollar") << QByteArray("/opt/$HOME/velbo");
    QTest::newRow("backquote") << QByteArray("/opt/`reboot`/velbo");
    QTest::newRow("backslash") << QByteArray("/opt/back\\slash/velbo");
    QTest::newRow("percent") << QByteArray("/opt/100%/%f %u/velbo");
    QTest::newRow("command separators") << QByteArray("/opt/a;b&&c|d>e<f/velbo");
    QTest::newRow("not ascii") << QByteArray("/home/jiří/Stažené/velbo");
}

void TestLoginItem::onWritesAValidEntryThatRunsExactlyThePath()
{
    QFETCH(QByteArray, path);
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), path, QStringLiteral("Velbo"));
    QVERIFY(!entry.isEnabled());
    QCOMPARE(entry.setEnabled(true), std::nullopt);
    QCOMPARE(entry.filePath(), m_config->path() + QStringLiteral("/autostart/app.velbo.quay.desktop"));
    QVERIFY(QFile::exists(entry.filePath()));
    QVERIFY(entry.isEnabled());

    const auto arguments = parseExec(execLine(entry.filePath()));
    QVERIFY(arguments);
    QCOMPARE(*arguments, QStringList{QString::fromUtf8(path)});

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        VELBO_MISSING_TOOL("desktop-file-validate is not installed (desktop-file-utils)");
    QProcess validate;
    validate.start(validator, {entry.filePath()});
    QVERIFY(validate.waitForFinished());
    const QByteArray report = validate.readAllStandardOutput() + validate.readAllStandardError();
    QVERIFY2(validate.exitCode() == 0 && report.isEmpty(), report.constData());
}

void TestLoginItem::pathsThatCannotBeWrittenAreRefused_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("newline") << QByteArray("/opt/velbo\nExec=/bin/sh");
    QTest::newRow("tab") << QByteArray("/opt/vel\tbo");
    QTest::newRow("escape") << QByteArray("/opt/\x1b[31mvelbo");
    QTest::newRow("invalid utf-8") << QByteArray("/opt/\xff\xfe/velbo");
    QTest::newRow("empty") << QByteArray();
}

void TestLoginItem::pathsThatCannotBeWrittenAreRefused()
{
    QFETCH(QByteArray, path);
    QCOMPARE(XdgAutostartEntry::execValue(path), std::nullopt);
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), path, QStringLiteral("Velbo"));
    QStringList logged;
    LoginItem::set(true, entry, [&](const QString &line) { logged.append(line); });
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().startsWith(LoginItem::failurePrefix));
    QVERIFY(!QFile::exists(entry.filePath()));
    QVERIFY(!entry.isEnabled());
}

void TestLoginItem::offRemovesOnlyOurEntry()
{
    XdgAutostartEntry ours(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo", QStringLiteral("Velbo"));
    QCOMPARE(ours.setEnabled(true), std::nullopt);
    QCOMPARE(ours.setEnabled(false), std::nullopt);
    QVERIFY(!QFile::exists(ours.filePath()));
    QVERIFY(!ours.isEnabled());
    // Off again, with nothing there: still fine.
    QCOMPARE(ours.setEnabled(false), std::nullopt);

    // An entry of that name that starts another program is the user's own.
    XdgAutostartEntry other(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/other", QStringLiteral("Velbo"));
    QCOMPARE(other.setEnabled(true), std::nullopt);
    QCOMPARE(ours.setEnabled(false), std::nullopt);
    QVERIFY(QFile::exists(ours.filePath()));
}

void TestLoginItem::hiddenOrForeignEntriesCountAsOff()
{
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo", QStringLiteral("Velbo"));
    QCOMPARE(entry.setEnabled(true), std::nullopt);
    QFile file(entry.filePath());
    QVERIFY(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    QVERIFY(!entry.isEnabled());
    // On again writes a fresh entry without the user's Hidden.
    QCOMPARE(entry.setEnabled(true), std::nullopt);
    QVERIFY(entry.isEnabled());

    XdgAutostartEntry moved(m_config->path(), QStringLiteral("app.velbo.quay"), "/opt/new/velbo", QStringLiteral("Velbo"));
    QVERIFY(!moved.isEnabled());
}

void TestLoginItem::failingWriteLogsExactlyOneLine()
{
    // Tests run as root: permission bits prove nothing, a file where the
    // folder should be does.
    QFile blocker(m_config->filePath(QStringLiteral("autostart")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartEntry entry(m_config->path(), QStringLiteral("app.velbo.quay"), "/usr/bin/velbo", QStringLiteral("Velbo"));
    QStringList logged;
    LoginItem::set(true, entry, [&](const QString &line) { logged.append(line); });
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().startsWith(LoginItem::failurePrefix));
    QVERIFY(logged.first().size() > LoginItem::failurePrefix.size());
    QVERIFY(!entry.isEnabled());
}

void TestLoginItem::failureTextIsLoggedAsData()
{
    FakeLoginItemService service;
    service.failure = QStringLiteral("denied: %s%n%x");
    QStringList logged;
    LoginItem::set(false, service, [&](const QString &line) { logged.append(line); });
    QCOMPARE(logged, QStringList{QStringLiteral("Velbo Quay: could not change the login item: denied: %s%n%x")});
    // The system sink takes it the same way, without reading it as a format.
    LoginItem::logToSystem(logged.first());
}

void TestLoginItem::switchRunsEveryTime()
{
    FakeLoginItemService service;
    QStringList logged;
    const auto log = [&](const QString &line) { logged.append(line); };
    LoginItem::set(true, service, log);
    LoginItem::set(true, service, log);
    QCOMPARE(service.calls, (QList<bool>{true, true}));
    QVERIFY(logged.isEmpty());
    service.failure = QStringLiteral("busy");
    LoginItem::set(true, service, log);
    QCOMPARE(logged.size(), 1);
}

void TestLoginItem::bareBuildHasNoLoginItem()
{
    // This test runs from the build tree: a bare build.
    QVERIFY(Defaults::isBareBuild());
    qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    QVERIFY(!LoginItem::isAvailable());
    LoginItem::set(true);
    QVERIFY(!LoginItem::isEnabled());
    QVERIFY(QDir(m_config->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

QTEST_GUILESS_MAIN(TestLoginItem)
#include "tst_loginitem.moc"
