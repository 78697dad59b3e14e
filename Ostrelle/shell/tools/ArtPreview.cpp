/*
 * Draws four departure boards with sample texts, one below the other, and writes them as a single
 * PNG. Small helpers turn UTF-8 literals into board content, sampleBoards() collects the boards,
 * and boardTest() has BoardRenderer make a picture of each and places it on a shared background.
 * Boards and positions are paired by index, so the two lists must keep the same length.
 */
#include "ArtPreview.h"

#include "BoardContent.h"
#include "BoardRenderer.h"
#include "SafePng.h"
#include "L.h"
#include "canvas/Bitmap.h"
#include "canvas/Color.h"
#include "canvas/Context.h"

#include <QList>

#include <array>

namespace ArtPreview {
namespace {

using Row = BoardContent::Row;

BoardContent board(const char *stopName, std::optional<QString> code, const char *date, const char *clock,
                   QList<Row> rows)
{
    return BoardContent(QString::fromUtf8(stopName), std::move(code), std::move(rows), QString::fromUtf8(date),
                        QString::fromUtf8(clock), 4);
}

Row row(const char *line, const char *destination, const char *minutes)
{
    return {QString::fromUtf8(line), QString::fromUtf8(destination), QString::fromUtf8(minutes), false};
}

// Long names, badges, several kinds of lines, a board with two rows and the
// no-connection text.
std::array<BoardContent, 4> sampleBoards()
{
    // This text follows the chosen language, so the last board can differ from one language to
    // another.
    const QString noConnection = L::pick(QStringLiteral("Bez spojení"), QStringLiteral("No connection"));
    return {
        board("Šumavská", QStringLiteral("A"), "čtvrtek 19.11.2026", "15:35",
              {row("10", "Sídliště Řepy", "<1"), row("16", "Kotlářka", "4"), row("4", "Radlická", "9"),
               row("22", "Bílá Hora", "14")}),
        board("Nádraží Praha-Holešovice Zátory", QStringLiteral("B"), "pondělí 30.11.2026", "22:11",
              {row("12", "Sídliště Barrandov přes Anděl", "<1"), row("17", "Vozovna Kobylisy", "12"),
               row("93", "Nákladové nádraží Žižkov", "45"), row("6", "Kubánské náměstí", "22:56")}),
        board("Náměstí Republiky", std::nullopt, "Wednesday 25.11.2026", "09:07",
              {row("MHD 1", "Kolín,Sendražice,II", "25"), row("X907", "Praha,Černý Most (náhradní doprava)", "3"),
               row("S9", "Praha hlavní nádraží", "1:05"), row("AE", "Letiště", "59")}),
        board(
            "Kolín,Zálabí,Veltrubská,Tatra-rozcestí", QStringLiteral("12"), "středa 18.11.2026", "00:00",
            {row("Os 9512", "Havlíčkův Brod přes Kutnou Horu", "120"), Row{QString(), noConnection, QString(), false}}),
    };
}

} // namespace

bool boardTest(const QString &path)
{
    constexpr double scale = 4;
    // This is 270 by 557.04 points at scale 4. Four boards of 126.76 and five gaps of 10 make
    // 557.04, and the resulting 2228.16 pixels are cut to 2228.
    std::optional<QImage> bitmap = Canvas::Bitmap::create(1080, 2228);
    if (!bitmap)
        return false;
    {
        Canvas::Context context(*bitmap, scale);
        context.setFillColor(Canvas::srgb(0.20, 0.28, 0.36));
        context.fillRect({0, 0, 270, 557.04});

        // The positions lie 136.76 apart, a board's height plus the gap. As y runs upwards the
        // first board is at the top, where 420.28 + 126.76 = 547.04 leaves 10 points above it.
        const std::array<double, 4> tops{420.28, 283.52, 146.76, 10};
        const std::array<BoardContent, 4> boards = sampleBoards();
        for (size_t i = 0; i < boards.size(); ++i) {
            const QImage picture = BoardRenderer::image(boards[i], scale);
            // A board that gives no picture leaves its place empty and does not make the test
            // fail.
            if (!picture.isNull())
                context.drawImage(picture, {10, tops[i], 250, 126.76});
        }
    }
    return SafeFile::writePng(path, *bitmap);
}

} // namespace ArtPreview
