#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the LED departure board shows at one moment. Every text is final and
// already in the user's language; the board formats nothing.
struct BoardContent
{
    struct Row
    {
        QString line;
        QString destination;
        QString minutes;
        bool marked = false;

        friend bool operator==(const Row &, const Row &) = default;
    };

    // The rows the board can show.
    static constexpr int minimumRowCount = 2;
    static constexpr int maximumRowCount = 8;

    BoardContent() = default;
    // rowCount is clamped into the range above here; assigning the member
    // afterwards stores any value unchanged.
    BoardContent(QString stopName, std::optional<QString> platformCode, QList<Row> rows, QString footerLeft,
                 QString footerRight, int rowCount);

    static int clampedRowCount(int rowCount);

    QString stopName;
    std::optional<QString> platformCode;
    QList<Row> rows;
    QString footerLeft;
    QString footerRight;
    int rowCount = 4;

    friend bool operator==(const BoardContent &, const BoardContent &) = default;
};
