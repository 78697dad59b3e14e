#include "PixelProbe.h"
#include "TramArt.h"
#include "WorkProgress.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the velbo executable's art tools as a user would and reads back what
// they wrote; the expected pictures come from the family table in-process.
class TestArtExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void manifestListsEveryFamily();
    void manifestKeysAreSorted();
    void framesAreTheFamilyTablesPictures();
    void absentPicturesWriteNoFiles();
    void galleryAndDockSize();
    void exportComesBeforeTheBoardTest();

private:
    static int run(const QStringList &arguments, QByteArray *errors = nullptr);
    QTemporaryDir m_dir;
    QString m_export;
    QByteArray m_manifestText;
};

// The tool's status, -1 when it crashed or stopped working; its standard
// error in `errors`.
int TestArtExport::run(const QStringList &arguments, QByteArray *errors)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool picks offscreen itself
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    if (!process.waitForStarted())
        return -1;
    // A loaded machine may take minutes over the pictures: waited for as
    // long as the tool works.
    if (!WorkProgress::waitWhileWorking([&process] { return process.state() == QProcess::NotRunning; },
                                        {QString::number(process.processId())})) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

namespace {

QString stem(const QString &family)
{
    return QString(family).replace(u'#', u'_');
}

QImage expectedFrame(const QString &family, int k)
{
    return TramArt::image(family, QString(), QString(), std::nullopt, k * 0.25, true, 2, std::nullopt);
}

} // namespace

void TestArtExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Missing parent folders are made too.
    m_export = m_dir.filePath(QStringLiteral("art/export"));
    QCOMPARE(run({QStringLiteral("--export-assets"), m_export}), 0);
    QFile manifest(QDir(m_export).filePath(QStringLiteral("manifest.json")));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    m_manifestText = manifest.readAll();
}

void TestArtExport::manifestListsEveryFamily()
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m_manifestText, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    const QJsonObject manifest = document.object();
    QCOMPARE(manifest.keys(),
             QStringList({QStringLiteral("note"), QStringLiteral("pointsPerMetre"), QStringLiteral("roadVehicleScale"),
                          QStringLiteral("vehicles")}));
    QCOMPARE(manifest.value(QStringLiteral("pointsPerMetre")).toDouble(), 13.2);
    QCOMPARE(manifest.value(QStringLiteral("roadVehicleScale")).toDouble(), 1.18);
    QCOMPARE(manifest.value(QStringLiteral("note")).toString(),
             QStringLiteral("Images face left (direction of travel). Bottom edge is the rail or road."));

    // All 65, in the table's order, whether or not they have a picture yet.
    const QJsonArray vehicles = manifest.value(QStringLiteral("vehicles")).toArray();
    const QStringList &families = TramArt::allFamilies();
    QCOMPARE(vehicles.size(), families.size());
    for (qsizetype i = 0; i < families.size(); ++i) {
        const QJsonObject vehicle = vehicles.at(i).toObject();
        const QSizeF size = TramArt::size(families[i]);
        QCOMPARE(vehicle.keys().size(), 6);
        QCOMPARE(vehicle.value(QStringLiteral("family")).toString(), families[i]);
        QCOMPARE(vehicle.value(QStringLiteral("file")).toString(), stem(families[i]));
        QCOMPARE(vehicle.value(QStringLiteral("frames")).toInt(), 5);
        QCOMPARE(vehicle.value(QStringLiteral("widthPoints")).toDouble(), size.width());
        QCOMPARE(vehicle.value(QStringLiteral("heightPoints")).toDouble(), size.height());
        QCOMPARE(vehicle.value(QStringLiteral("pixelScale")).toDouble(), 2.0);
    }
    const auto regiojet = std::find_if(vehicles.begin(), vehicles.end(), [](const QJsonValue &v) {
        return v.toObject().value(QStringLiteral("family")).toString() == u"train_regiojet#3";
    });
    QVERIFY(regiojet != vehicles.end());
    QCOMPARE(regiojet->toObject().value(QStringLiteral("file")).toString(), QStringLiteral("train_regiojet_3"));
}

void TestArtExport::manifestKeysAreSorted()
{
    // Pretty printed, with each object's keys in alphabetical order and whole
    // numbers written without a fraction.
    const QByteArray firstVehicle = m_manifestText.mid(m_manifestText.indexOf("\"vehicles\""));
    qsizetype from = 0;
    for (const char *key :
         {"\"family\"", "\"file\"", "\"frames\"", "\"heightPoints\"", "\"pixelScale\"", "\"widthPoints\""}) {
        const qsizetype at = firstVehicle.indexOf(key, from);
        QVERIFY2(at > from, key);
        from = at;
    }
    QVERIFY(m_manifestText.contains("\"pointsPerMetre\": 13.2"));
    QVERIFY(m_manifestText.contains("\"heightPoints\": 70,"));
    QVERIFY(m_manifestText.contains("\n    \"vehicles\": ["));
}

void TestArtExport::framesAreTheFamilyTablesPictures()
{
    int drawn = 0;
    for (const QString &family : TramArt::allFamilies()) {
        if (expectedFrame(family, 0).isNull())
            continue;
        const QSizeF points = TramArt::size(family);
        // Every frame at its size; one frame of each family pixel for pixel,
        // the door step going round the families, so that every step is
        // compared without drawing the table five times over.
        const int compared = drawn++ % TramArt::doorFrames;
        for (int k = 0; k < TramArt::doorFrames; ++k) {
            const QString path = QDir(m_export).filePath(QStringLiteral("%1_%2.png").arg(stem(family)).arg(k));
            QImageReader reader(path);
            QCOMPARE(reader.size(), QSize(int(points.width() * 2), int(points.height() * 2)));
            if (k != compared)
                continue;
            const QImage frame = reader.read();
            QVERIFY2(!frame.isNull(), qPrintable(path));
            // Facing left, doors open k × 0.25: the same picture, pixel for pixel.
            QVERIFY2(frame.convertToFormat(QImage::Format_ARGB32)
                         == expectedFrame(family, k).convertToFormat(QImage::Format_ARGB32),
                     qPrintable(path));
        }
    }
    // The generic tram and the SOR buses at least, and every door step.
    QVERIFY(drawn >= TramArt::doorFrames);
}

void TestArtExport::absentPicturesWriteNoFiles()
{
    QStringList expected{QStringLiteral("manifest.json")};
    for (const QString &family : TramArt::allFamilies()) {
        if (expectedFrame(family, 0).isNull())
            continue;
        for (int k = 0; k < TramArt::doorFrames; ++k)
            expected.append(QStringLiteral("%1_%2.png").arg(stem(family)).arg(k));
    }
    QStringList written = QDir(m_export).entryList(QDir::Files);
    expected.sort();
    written.sort();
    QCOMPARE(written, expected);
}

void TestArtExport::galleryAndDockSize()
{
    const QString gallery = m_dir.filePath(QStringLiteral("gallery"));
    QCOMPARE(run({QStringLiteral("--render-preview"), gallery}), 0);
    const QDir dir(gallery);
    QCOMPARE(dir.entryList(QDir::Files).size(), 49);

    // The generic tram: (406 + 20) × 6 by (3 × 80 + 10) × 6 pixels, three
    // strips on rails, closed doors at the top.
    const QImage generic(dir.filePath(QStringLiteral("generic.png")));
    QCOMPARE(generic.size(), QSize(2556, 1500));
    const PixelProbe probe(generic.convertToFormat(QImage::Format_ARGB32), 6);
    VELBO_COMPARE_COLOR(probe.at(2, 248), QColor(204, 214, 224), 1);
    const double height = 250;
    for (int i = 1; i <= 3; ++i) {
        const double y = height - i * 80;
        VELBO_COMPARE_COLOR(probe.at(5, y - 0.5), QColor(115, 115, 115), 1);
        // The body of the doorless middle section, 0.8 m above the rail.
        VELBO_COMPARE_COLOR(probe.at(10 + (15.0 + TramArt::pad) * TramArt::ppm, y + 0.8 * TramArt::ppm),
                            QColor(241, 242, 240), 3);
    }
    // A family without a picture keeps its rails only.
    const QImage absent(dir.filePath(QStringLiteral("52t.png")));
    if (TramArt::image(u"tram_skoda_52t", {}, {}, std::nullopt, 0, false, 1, std::nullopt).isNull()) {
        const PixelProbe empty(absent.convertToFormat(QImage::Format_ARGB32), 6);
        VELBO_COMPARE_COLOR(empty.at(200, height - 80 + 20), QColor(204, 214, 224), 1);
    }

    const QImage dock(dir.filePath(QStringLiteral("dock-size.png")));
    QCOMPARE(dock.size(), QSize(1680, 8511));
    const PixelProbe dockProbe(dock.convertToFormat(QImage::Format_ARGB32), 2);
    const QColor background(41, 56, 51);
    // Below the bottom row, at the right edge: nothing but background.
    VELBO_COMPARE_COLOR(dockProbe.at(839, 1), background, 1);
    // Row 21 (the NB 12, index 0 at the top) holds a bus, facing left: its
    // nose is at the left end of its picture.
    const double row = (46 - 21) * 90.5528 + 2;
    bool painted = false;
    for (double x = 8; x < 8 + 201 && !painted; x += 1)
        painted = !PixelProbe::near(dockProbe.at(x, row + 1.2 * TramArt::ppm * 1.18), background, 4);
    QVERIFY(painted);
}

void TestArtExport::exportComesBeforeTheBoardTest()
{
    // The tools are looked for in a fixed order, whatever the order of the
    // arguments; the first one found runs alone. The export goes where no
    // folder can be made: it is seen to run, and ends at once rather than
    // drawing the table a second time.
    const QString boards = m_dir.filePath(QStringLiteral("boards.png"));
    const QString blocked = m_dir.filePath(QStringLiteral("a-file"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QByteArray errors;
    QVERIFY(run({QStringLiteral("--board-test"), boards, QStringLiteral("--export-assets"),
                 blocked + QStringLiteral("/second")},
                &errors)
            >= 0);
    QVERIFY2(errors.contains("could not create the folder " + QFile::encodeName(blocked) + "/second"),
             errors.constData());
    QVERIFY(!QFile::exists(boards));
}

QTEST_MAIN(TestArtExport)
#include "tst_artexport.moc"
