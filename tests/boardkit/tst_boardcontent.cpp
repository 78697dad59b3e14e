/*
 * Checks the value type that describes a departure board: how its constructor treats the row
 * count, and what its equality takes into account. The constructor limits the count to 2...8,
 * while a later assignment to the field is kept as it is. The equality rows each alter one
 * property of a fresh sample() and compare the result with another.
 */
#include "BoardContent.h"

#include <QTest>

// Lets QTest::addColumn and QFETCH carry a BoardContent; it must stand outside any namespace and
// before its first use as a column type.
Q_DECLARE_METATYPE(BoardContent)

class TestBoardContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowCountIsClamped_data();
    void rowCountIsClamped();
    void assignedRowCountIsKept();
    void equality_data();
    void equality();
    void rowsBeyondRowCountAreKept();
};

namespace {

BoardContent sample()
{
    return BoardContent(QStringLiteral("Šumavská"), QStringLiteral("A"),
                        {{QStringLiteral("10"), QStringLiteral("Sídliště Řepy"), QStringLiteral("<1"), false},
                         {QStringLiteral("16"), QStringLiteral("Kotlářka"), QStringLiteral("4"), false}},
                        QStringLiteral("čtvrtek 19.11.2026"), QStringLiteral("15:35"), 4);
}

} // namespace

void TestBoardContent::rowCountIsClamped_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("stored");
    QTest::newRow("negative") << -5 << 2;
    QTest::newRow("zero") << 0 << 2;
    // One and nine lie just outside the limits, two and eight on them, so a limit that is off by
    // one fails.
    QTest::newRow("one") << 1 << 2;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("five") << 5 << 5;
    QTest::newRow("eight") << 8 << 8;
    QTest::newRow("nine") << 9 << 8;
    QTest::newRow("hundred") << 100 << 8;
}

void TestBoardContent::rowCountIsClamped()
{
    QFETCH(int, given);
    QFETCH(int, stored);
    const BoardContent content(QString(), std::nullopt, {}, QString(), QString(), given);
    QCOMPARE(content.rowCount, stored);
}

void TestBoardContent::assignedRowCountIsKept()
{
    BoardContent content = sample();
    content.rowCount = 10;
    QCOMPARE(content.rowCount, 10);
}

void TestBoardContent::equality_data()
{
    QTest::addColumn<BoardContent>("other");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same") << sample() << true;

    BoardContent marked = sample();
    marked.rows[1].marked = true;
    QTest::newRow("one row marked") << marked << false;

    BoardContent swapped = sample();
    swapped.rows.swapItemsAt(0, 1);
    QTest::newRow("rows reordered") << swapped << false;

    BoardContent noBadge = sample();
    noBadge.platformCode = std::nullopt;
    BoardContent emptyBadge = sample();
    // An optional holding an empty string, as opposed to no value; either must differ from the
    // sample's "A".
    emptyBadge.platformCode = QString();
    QTest::newRow("badge absent") << noBadge << false;
    QTest::newRow("badge empty") << emptyBadge << false;

    BoardContent footer = sample();
    footer.footerRight = QStringLiteral("15:36");
    QTest::newRow("clock") << footer << false;

    BoardContent rows = sample();
    rows.rowCount = 5;
    QTest::newRow("row count") << rows << false;
}

void TestBoardContent::equality()
{
    QFETCH(BoardContent, other);
    QFETCH(bool, equal);
    QCOMPARE(sample() == other, equal);
}

void TestBoardContent::rowsBeyondRowCountAreKept()
{
    QList<BoardContent::Row> rows;
    for (int i = 0; i < 6; ++i)
        rows.append({QString::number(i), QStringLiteral("X"), QStringLiteral("1"), false});
    // Six rows with a count of 2: the count does not shorten the stored list.
    const BoardContent content(QStringLiteral("S"), std::nullopt, rows, QString(), QString(), 2);
    QCOMPARE(content.rows.size(), 6);
}

QTEST_APPLESS_MAIN(TestBoardContent)
#include "tst_boardcontent.moc"
