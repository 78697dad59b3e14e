/*
 * Builds a board's content from finished texts, moving them into place and forcing the row count
 * into the range 2 to 8.
 */
#include "BoardContent.h"

#include <algorithm>
#include <utility>

BoardContent::BoardContent(QString stopName, std::optional<QString> platformCode, QList<Row> rows, QString footerLeft,
                           QString footerRight, int rowCount)
    : stopName(std::move(stopName))
    , platformCode(std::move(platformCode))
    , rows(std::move(rows))
    , footerLeft(std::move(footerLeft))
    , footerRight(std::move(footerRight))
    , rowCount(clampedRowCount(rowCount))
{
}

int BoardContent::clampedRowCount(int rowCount)
{
    // A count of 0 gives 2, and 12 gives 8.
    return std::clamp(rowCount, minimumRowCount, maximumRowCount);
}
