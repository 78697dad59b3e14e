// `cmake --install` into temporary prefixes: the tree desktops read passes
// their validators, the desktop entry finds the installed executable (also
// under a path with spaces), and the installed copy runs as a packaged
// build that keeps its settings under its identifier and finds its media
// module, both without debug information.

#include "MissingTool.h"
#include "StandinProcess.h"
#include "WorkProgress.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString identifier = QStringLiteral("app.velbo.quay");

void requireTool(const QString &program)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return;
    VELBO_MISSING_TOOL(qPrintable(program + QStringLiteral(" is not installed")));
}

// Runs a program to its end; its standard output and error together.
QByteArray run(const QString &program, const QStringList &arguments, int *status)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(WorkProgress::hungMs)) {
        process.kill();
        process.waitForFinished();
        *status = -1;
    } else {
        *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return process.readAll();
}

QString install(const QString &prefix)
{
    // `cmake --install` lists what it wrote in the build tree's manifest, the
    // list a user's own install is removed by: put back what was there.
    QFile manifest(QStringLiteral(VELBO_BINARY_DIR "/install_manifest.txt"));
    const bool hadManifest = manifest.open(QIODevice::ReadOnly);
    const QByteArray before = hadManifest ? manifest.readAll() : QByteArray();
    manifest.close();
    const auto restore = qScopeGuard([&] {
        if (!hadManifest) {
            manifest.remove();
        } else if (manifest.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            manifest.write(before);
            manifest.close();
        }
    });
    int status = 0;
    const QByteArray out = run(
        QStringLiteral(VELBO_CMAKE),
        {QStringLiteral("--install"), QStringLiteral(VELBO_BINARY_DIR), QStringLiteral("--prefix"), prefix}, &status);
    return status == 0 ? QString() : QString::fromUtf8(out);
}

// The first line of the entry that begins with `key` (e.g. "Exec="), less the key.
QByteArray entryValue(const QString &desktopFile, const QByteArray &key)
{
    QFile file(desktopFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size());
    }
    return {};
}

QByteArray execLine(const QString &desktopFile)
{
    return entryValue(desktopFile, "Exec=");
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void treeIsValid_data();
    void treeIsValid();
    void installedCopyIsPackaged();
    void installedCopyFindsItsMediaModule();
    void installedProgramsCarryNoDebugInfo();
};

void TestInstall::treeIsValid_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("plain prefix") << "prefix" << QByteArray("%1/bin/velbo");
    // A reserved character makes the entry quote the path.
    QTest::newRow("prefix with spaces") << "my apps" << QByteArray("\"%1/bin/velbo\"");
}

void TestInstall::treeIsValid()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, exec);
    requireTool(QStringLiteral("desktop-file-validate"));
    requireTool(QStringLiteral("appstreamcli"));
    QTemporaryDir dir;
    const QString prefix = dir.filePath(folder);
    const QString failure = install(prefix);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    for (const QString &file :
         {QStringLiteral("bin/velbo"), QStringLiteral("share/applications/") + identifier + ".desktop",
          QStringLiteral("share/metainfo/") + identifier + ".metainfo.xml",
          QStringLiteral("share/icons/hicolor/22x22/apps/velbo-arrow-symbolic.png"),
          QStringLiteral("share/icons/hicolor/22x22/apps/velbo-arrow-symbolic.symbolic.png")})
        QVERIFY2(QFile::exists(prefix + u'/' + file), qPrintable(file));
    // The application icon the entry names, in every size of the theme: the
    // drawn icon (a dark, opaque panel below the mark), not the tray's grey
    // arrow on a clear ground.
    for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString file =
            prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/%2.png").arg(side).arg(identifier);
        const QImage icon(file);
        QCOMPARE(icon.size(), QSize(side, side));
        const QColor panel = icon.pixelColor(side / 5, side * 4 / 5);
        QVERIFY2(panel.alpha() == 255 && qGray(panel.rgb()) < 0x40, qPrintable(file));
    }
    QFile svg(prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/") + identifier + QStringLiteral(".svg"));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg"));
    // A plain install is no release folder.
    QVERIFY(!QFile::exists(prefix + QStringLiteral("/VELBO-RELEASE")));

    const QString desktop = prefix + QStringLiteral("/share/applications/") + identifier + QStringLiteral(".desktop");
    int status = 0;
    QByteArray out = run(QStringLiteral("desktop-file-validate"), {desktop}, &status);
    QVERIFY2(status == 0 && out.trimmed().isEmpty(), out.constData());
    QCOMPARE(execLine(desktop), QString::fromUtf8(exec).arg(prefix).toUtf8());
    QCOMPARE(entryValue(desktop, "Icon="), identifier.toUtf8());

    out = run(QStringLiteral("appstreamcli"),
              {QStringLiteral("validate"), QStringLiteral("--no-net"),
               prefix + QStringLiteral("/share/metainfo/") + identifier + QStringLiteral(".metainfo.xml")},
              &status);
    QVERIFY2(status == 0, out.constData());
}

void TestInstall::installedCopyIsPackaged()
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    const QString failure = install(prefix);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    StandinProcess standin;
    VELBO_REQUIRE_STANDIN(standin);
    const QString config = dir.filePath(QStringLiteral("config"));
    QProcess velbo;
    velbo.setProcessEnvironment(standin.environment(config));
    velbo.start(prefix + QStringLiteral("/bin/velbo"), {QStringLiteral("--dump")});
    QVERIFY(velbo.waitForFinished(WorkProgress::hungMs));
    QCOMPARE(velbo.exitCode(), 0);
    // The install identifier was saved in the identifier's settings domain,
    // not in the executable's as a bare build would.
    QVERIFY(QFile::exists(config + u'/' + identifier + QStringLiteral(".conf")));
    QVERIFY(!QFile::exists(config + QStringLiteral("/velbo.conf")));
}

void TestInstall::installedCopyFindsItsMediaModule()
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    const QString failure = install(prefix);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The video tool loads the module from the installation, not from the
    // build tree: it writes an MP4 file.
    const QString video = dir.filePath(QStringLiteral("video.mp4"));
    int status = 0;
    const QByteArray out = run(prefix + QStringLiteral("/bin/velbo"), {QStringLiteral("--link-video"), video}, &status);
    QVERIFY2(status == 0, out.constData());
    QFile file(video);
    QVERIFY2(file.open(QIODevice::ReadOnly), out.constData());
    QCOMPARE(file.read(8).mid(4), QByteArray("ftyp"));
}

void TestInstall::installedProgramsCarryNoDebugInfo()
{
    requireTool(QStringLiteral("readelf"));
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    const QString failure = install(prefix);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The release archive packs the same files.
    QStringList programs = {prefix + QStringLiteral("/bin/velbo")};
    QDirIterator modules(prefix, {QStringLiteral("velbo-libav.so")}, QDir::Files, QDirIterator::Subdirectories);
    while (modules.hasNext())
        programs.append(modules.next());
    QCOMPARE(programs.size(), 2);
    for (const QString &program : programs) {
        int status = 0;
        const QByteArray sections =
            run(QStringLiteral("readelf"), {QStringLiteral("-S"), QStringLiteral("-W"), program}, &status);
        QVERIFY2(status == 0, sections.constData());
        QVERIFY2(sections.contains(".gnu_debuglink"), qPrintable(program));
        QVERIFY2(!sections.contains(".debug_info"), qPrintable(program));
        QVERIFY2(!sections.contains(".symtab"), qPrintable(program));
    }
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
