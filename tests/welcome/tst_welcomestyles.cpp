/*
 * Checks what the welcome views are drawn with: the lookup of resource files, the heading font,
 * the heading and lead styles, text with extra line spacing and the opaque ground. The font tests
 * share the font database of the whole process, so a font registered in one function is still
 * there in the next. The painting tests render a widget into a QImage and read its pixels, which
 * needs no visible window.
 */
#include "StyledText.h"
#include "TextStyle.h"
#include "WelcomeMaterial.h"
#include "WelcomeResources.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

class TestWelcomeStyles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resourcesComeFromTheBuildsFolder_data();
    void resourcesComeFromTheBuildsFolder();
    void workingFolderIsNeverSearched();
    void lookupRefusesPathsAndMissingFiles_data();
    void lookupRefusesPathsAndMissingFiles();
    void headingFontHasEveryCzechLetter();
    void headingFontRegistersOnceAndNamesItsFamily();
    void headingStyleWithAndWithoutTheFont();
    void leadStyle();
    void styledTextWrapsWithItsLineSpacing();
    void materialIsOpaque();
};

void TestWelcomeStyles::resourcesComeFromTheBuildsFolder_data()
{
    QTest::addColumn<bool>("bare");
    QTest::addColumn<QString>("applicationDir");
    QTest::addColumn<QString>("expected");
    // A bare build ignores the application's folder: /anywhere/bin leaves no trace in the result.
    QTest::newRow("bare: the source tree") << true << "/anywhere/bin" << QStringLiteral(VELBO_SOURCE_DIR "/Resources");
    // Here bin gives way to share/velbo beside it. The result is compared as a path, so the
    // folders need not exist.
    QTest::newRow("packaged: <prefix>/share/velbo") << false << "/opt/velbo/bin"
                                                    << "/opt/velbo/share/velbo";
    QTest::newRow("packaged without a folder") << false << ""
                                               << "";
}

void TestWelcomeStyles::resourcesComeFromTheBuildsFolder()
{
    QFETCH(bool, bare);
    QFETCH(QString, applicationDir);
    QFETCH(QString, expected);
    QCOMPARE(WelcomeResources::folderFor(bare, applicationDir), expected);
}

void TestWelcomeStyles::workingFolderIsNeverSearched()
{
    // A folder holding its own Resources/ with a decoy font, made the
    // working folder: the lookup still answers with the build's own file.
    QTemporaryDir work;
    QVERIFY(QDir(work.path()).mkpath(QStringLiteral("Resources")));
    QFile decoy(work.filePath(QStringLiteral("Resources/Anton-Regular.ttf")));
    QVERIFY(decoy.open(QIODevice::WriteOnly));
    decoy.write("not a font");
    decoy.close();
    // This name exists only in the working folder, so finding it would prove that folder was
    // searched. The decoy font checks the other case, a name that both folders have.
    QFile onlyHere(work.filePath(QStringLiteral("Resources/only-here.mp4")));
    QVERIFY(onlyHere.open(QIODevice::WriteOnly));
    onlyHere.close();

    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const auto font = WelcomeResources::url(QStringLiteral("Anton-Regular"), QStringLiteral("ttf"));
    const auto other = WelcomeResources::url(QStringLiteral("only-here"), QStringLiteral("mp4"));
    // Put back before the checks: a failing one returns at once, and the later tests would then
    // run in a folder that has been removed.
    QDir::setCurrent(before);

    QVERIFY(font);
    QCOMPARE(font->toLocalFile(), QStringLiteral(VELBO_SOURCE_DIR "/Resources/Anton-Regular.ttf"));
    QVERIFY(!other);
}

void TestWelcomeStyles::lookupRefusesPathsAndMissingFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("missing") << "no-such-file"
                             << "png";
    // Name and type are joined by a dot, so from Resources this would reach README.md one level
    // up.
    QTest::newRow("climbs out") << "../README"
                                << "md";
    // Anton-Regular.ttf exists, so a lookup that dropped the part after the slash would find a
    // file here.
    QTest::newRow("separator in type") << "Anton-Regular"
                                       << "ttf/x";
    QTest::newRow("empty name") << ""
                                << "ttf";
}

void TestWelcomeStyles::lookupRefusesPathsAndMissingFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, type);
    // The folder is passed in, so the answer does not depend on which folder the build would
    // choose.
    QVERIFY(!WelcomeResources::url(name, type, QStringLiteral(VELBO_SOURCE_DIR "/Resources")));
}

void TestWelcomeStyles::headingFontHasEveryCzechLetter()
{
    // QRawFont reads the file itself, past the font database, so no other installed font can stand
    // in for a missing letter.
    const QRawFont font(QStringLiteral(VELBO_SOURCE_DIR "/Resources/Anton-Regular.ttf"), 20);
    QVERIFY(font.isValid());
    const QString letters = QStringLiteral("ÁáČčĎďÉéĚěÍíŇňÓóŘřŠšŤťÚúŮůÝýŽž0123456789");
    // Each of these letters is a single UTF-16 unit, so going through them by QChar splits none.
    for (const QChar c : letters)
        QVERIFY2(font.supportsCharacter(c), qPrintable(QString(c)));
}

void TestWelcomeStyles::headingFontRegistersOnceAndNamesItsFamily()
{
    QCOMPARE(WelcomeResources::headingFontName(), std::optional<QString>(QStringLiteral("Anton")));
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("Anton")));
    // Already available: registered no second time, same answer.
    const int before =
        QFontDatabase::applicationFontFamilies(0).size() + QFontDatabase::applicationFontFamilies(1).size();
    QCOMPARE(WelcomeResources::registerFont(QStringLiteral(VELBO_SOURCE_DIR "/Resources/Anton-Regular.ttf")),
             std::optional<QString>(QStringLiteral("Anton")));
    // Qt numbers application fonts from 0 and gives an empty list for an unknown number. An empty
    // 2 and an unchanged sum for 0 and 1 show that the call added nothing.
    QCOMPARE(QFontDatabase::applicationFontFamilies(2).size(), 0);
    QCOMPARE(QFontDatabase::applicationFontFamilies(0).size() + QFontDatabase::applicationFontFamilies(1).size(),
             before);

    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.ttf")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a font");
    // Closing writes the bytes out before registerFont opens the file by its name.
    bad.close();
    // Both kinds of failure give no value: a file that is no font, and a path with no file.
    QVERIFY(!WelcomeResources::registerFont(bad.fileName()));
    QVERIFY(!WelcomeResources::registerFont(dir.filePath(QStringLiteral("absent.ttf"))));
}

void TestWelcomeStyles::headingStyleWithAndWithoutTheFont()
{
    const TextStyle anton = velboHeading(40, QStringLiteral("Anton"));
    QCOMPARE(anton.font.family(), QStringLiteral("Anton"));
    QCOMPARE(anton.font.pixelSize(), 40);
    QCOMPARE(anton.lineSpacing, 2.0);
    QCOMPARE(anton.font.capitalization(), QFont::AllUppercase);
    QCOMPARE(anton.role, QPalette::WindowText);

    const TextStyle plain = velboHeading(40, std::nullopt);
    // Without Anton the heading takes the default family, smaller and bold: 32 pixels where 40
    // were asked for.
    QCOMPARE(plain.font.pixelSize(), 32);
    QCOMPARE(plain.font.weight(), QFont::Bold);
    // The type matters because the same number would be a percentage in the other mode. The
    // spacing is about -1.2, which draws the letters together, so adding 1.2 has to come near 0.
    QCOMPARE(plain.font.letterSpacingType(), QFont::AbsoluteSpacing);
    // Qt keeps letter spacing in 1/64 points.
    QVERIFY(std::abs(plain.font.letterSpacing() + 1.2) <= 1.0 / 64);
    QCOMPARE(plain.font.capitalization(), QFont::AllUppercase);

    // With no family given, velboHeading finds the heading font itself, and the whole style has to
    // match the one where it is named.
    QCOMPARE(velboHeading(30), velboHeading(30, QStringLiteral("Anton")));
}

void TestWelcomeStyles::leadStyle()
{
    const TextStyle lead = velboLead(15);
    QCOMPARE(lead.font.pixelSize(), 15);
    QCOMPARE(lead.font.weight(), QFont::Normal);
    // The wrapping test below counts on this 4 as the gap between its lines.
    QCOMPARE(lead.lineSpacing, 4.0);
    QCOMPARE(lead.role, QPalette::PlaceholderText);
    QCOMPARE(lead.font.capitalization(), QFont::MixedCase);
}

void TestWelcomeStyles::styledTextWrapsWithItsLineSpacing()
{
    StyledText text(QStringLiteral("Odjezdy z vaší zastávky přímo na ploše, vždy po ruce"), velboLead(15));
    const QList<QRectF> lines = text.lineRects(120);
    QVERIFY(lines.size() >= 3);
    for (const QRectF &line : lines)
        QVERIFY(line.width() <= 120);
    // Each line starts a line's height (whole points) plus 4 points below the one before.
    for (qsizetype i = 1; i < lines.size(); ++i)
        QCOMPARE(lines[i].top(), lines[i - 1].top() + std::ceil(lines[i - 1].height()) + 4);
    QCOMPARE(text.heightForWidth(120), int(std::ceil(lines.last().bottom())));
    QVERIFY(text.heightForWidth(600) < text.heightForWidth(120));

    // Painted in the style's role.
    QPalette palette;
    palette.setColor(QPalette::PlaceholderText, QColor(255, 0, 0));
    palette.setColor(QPalette::Window, Qt::white);
    text.setPalette(palette);
    text.resize(120, text.heightForWidth(120));
    QImage image(text.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    text.render(&image);
    // The white ground has full red too, so a hit also needs low green. The limits leave room for
    // smoothed edges, and one such pixel is enough.
    bool red = false;
    for (int y = 0; y < image.height() && !red; ++y)
        for (int x = 0; x < image.width() && !red; ++x)
            red = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 60;
    QVERIFY(red);
}

void TestWelcomeStyles::materialIsOpaque()
{
    QPalette palette;
    // The alpha of 90 must not survive: colour() keeps the three channels and returns them fully
    // opaque.
    palette.setColor(QPalette::Window, QColor(20, 30, 40, 90));
    QCOMPARE(WelcomeMaterial::colour(palette), QColor(20, 30, 40));
    WelcomeMaterial material;
    material.setPalette(palette);
    material.resize(10, 10);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    // On a transparent image, a ground that was not painted, or painted with its alpha, would
    // leave the pixel below 255 in alpha, and QColor's comparison includes alpha.
    image.fill(Qt::transparent);
    material.render(&image);
    QCOMPARE(image.pixelColor(5, 5), QColor(20, 30, 40));
}

QTEST_MAIN(TestWelcomeStyles)
#include "tst_welcomestyles.moc"
