#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// Decides which dots of the departure board are lit: a grid 150 dots wide,
// row after row, row 0 at the top. A pure function of its input.
namespace LEDBoardLayout {

inline constexpr int cols = 150;
inline constexpr int rowCount = 4;
inline constexpr int rowCountMin = 2;
inline constexpr int rowCountMax = 8;
inline constexpr int headerH = 14;
inline constexpr int rowH = 11;
inline constexpr int footerH = 13;

// 11 per departure row plus the header and footer bands.
constexpr int ledRows(int rowCount)
{
    return rowH * rowCount + headerH + footerH;
}
inline constexpr int ledRows4 = ledRows(rowCount);

struct Row
{
    QString line;
    QString destination;
    QString minutes;
    bool marked = false;

    friend bool operator==(const Row &, const Row &) = default;
};

// ledRows(rowCount) x cols entries, index row * cols + column, true = lit.
// A negative rowCount is treated as 0.
std::vector<bool> bitmap(const QString &stopName, const std::optional<QString> &platformCode, const QList<Row> &rows,
                         const QString &footerLeft, const QString &footerRight, int rowCount);

} // namespace LEDBoardLayout
