/*
 * Starts the executable with --board-test in a child process and judges the PNG it leaves behind
 * by size, by sampled colours and by the rows in which two pictures differ. The helper run
 * supplies the exit code, and the tests look at a picture only after that code has come back as 0.
 * They share one temporary directory but use different file names in it, so they can run in any
 * order.
 */
#include "PixelProbe.h"
#include "WorkProgress.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the velbo executable as a user would and reads back what it wrote.
class TestBoardTestTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesFourBoards();
    void noConnectionFollowsTheLanguage();
    void onlyTheFirstPathIsWritten();

private:
    static int run(const QStringList &arguments, const QString &language = QStringLiteral("en_GB"));
    QTemporaryDir m_dir;
};

// Gives -1 when the process cannot be started, takes longer than hungMs or crashes. The callers
// compare with 0, so these cases fail just as a non-zero exit code does.
int TestBoardTestTool::run(const QStringList &arguments, const QString &language)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM")); // the tool picks offscreen itself
    environment.insert(QStringLiteral("LANGUAGE"), language);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELBO_EXECUTABLE), arguments);
    if (!process.waitForFinished(WorkProgress::hungMs))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

void TestBoardTestTool::writesFourBoards()
{
    const QString path = m_dir.filePath(QStringLiteral("boards.png"));
    QCOMPARE(run({QStringLiteral("--board-test"), path}), 0);
    QImage picture(path);
    // At 4 pixels a point this is 270 by 557 points: four boards of 126.76 with five margins of 10
    // make 557.04 points, or 2228 whole pixels.
    QCOMPARE(picture.size(), QSize(1080, 2228));

    const PixelProbe probe(picture.convertToFormat(QImage::Format_ARGB32), 4);
    VELBO_COMPARE_COLOR(probe.at(5, 5), QColor(51, 71, 92), 1);
    VELBO_COMPARE_COLOR(probe.at(265, 552), QColor(51, 71, 92), 1);
    // Each board's housing and its header rule (dot row 13, from the top).
    for (double bottom : {420.28, 283.52, 146.76, 10.0}) {
        VELBO_COMPARE_COLOR(probe.at(13, bottom + 3), QColor(18, 18, 18), 2);
        // Dots are 1.56 apart, so the final 0.78 moves the sample to the middle of the row. For
        // bottom 10 this gives 10 + 126.76 - 8 - 20.28 - 0.78 = 107.7; the x below is 112.38 in
        // the same way.
        const double ruleY = bottom + 126.76 - 8 - 1.56 * 13 - 0.78;
        VELBO_COMPARE_COLOR(probe.at(10 + 8 + 1.56 * 60 + 0.78, ruleY), QColor(255, 252, 237), 2);
        VELBO_COMPARE_COLOR(probe.at(5, bottom + 60), QColor(51, 71, 92), 1);
    }
}

void TestBoardTestTool::noConnectionFollowsTheLanguage()
{
    const QString czech = m_dir.filePath(QStringLiteral("cs.png"));
    const QString english = m_dir.filePath(QStringLiteral("en.png"));
    QCOMPARE(run({QStringLiteral("--board-test"), czech}, QStringLiteral("cs_CZ")), 0);
    QCOMPARE(run({QStringLiteral("--board-test"), english}, QStringLiteral("en_GB")), 0);
    const QImage a(czech);
    const QImage b(english);
    // The loops take their bounds from a alone, so b must have the same size before its pixels are
    // read.
    QCOMPARE(a.size(), b.size());
    // Only the fourth board's second row differs: "Bez spojení" against "No connection".
    QRect differing;
    // Grows differing into the bounding rectangle of the unequal pixels. It stays empty if the
    // pictures are equal, which would mean the language had no effect.
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                differing |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!differing.isEmpty());
    // In y-up points the second row of the bottom board lies between
    // 10 + 126.76 - 8 - 1.56 * 36 and 10 + 126.76 - 8 - 1.56 * 25.
    const double top = 2228 - (10 + 126.76 - 8 - 1.56 * 25) * 4;
    // Image rows count downwards, hence the subtraction from 2228. The row spans 1868.96 to
    // 1937.6, and the check below allows one pixel more at both ends.
    const double bottom = 2228 - (10 + 126.76 - 8 - 1.56 * 36) * 4;
    QVERIFY2(differing.top() >= top - 1 && differing.bottom() <= bottom + 1,
             qPrintable(QStringLiteral("differences in rows %1-%2").arg(differing.top()).arg(differing.bottom())));
}

void TestBoardTestTool::onlyTheFirstPathIsWritten()
{
    const QString first = m_dir.filePath(QStringLiteral("first.png"));
    const QString second = m_dir.filePath(QStringLiteral("second.png"));
    // A repeated option is no mistake: the run still ends with 0, and the second path is ignored.
    QCOMPARE(run({QStringLiteral("--board-test"), first, QStringLiteral("--board-test"), second}), 0);
    QVERIFY(QFile::exists(first));
    QVERIFY(!QFile::exists(second));
}

QTEST_GUILESS_MAIN(TestBoardTestTool)
#include "tst_boardtesttool.moc"
