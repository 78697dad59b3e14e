#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

struct Kit;

// One locomotive-hauled passenger coach, side view, in the express, RegioJet
// or comfortJet livery: its paint sets, window layout, entrance door with its
// opening and the body. Metres along the train from its rear end, y up from
// the rail.
namespace TrainCoach {

enum class Style { cdExpress, regioJet, comfortJet };

// The colours and heights of one livery.
struct Paint
{
    QColor roof;
    QColor upper;                 // the body above split (the whole body is filled with it first)
    QColor lower;                 // from the sole bar up to split
    std::optional<QColor> stripe; // between stripeBottom and split
    QColor door;
    QColor frame; // window surrounds
    QColor pane;  // window glass
    double split = 0;
    double stripeBottom = 0;
    std::optional<QColor> cantLine; // thin line under the roof

    friend bool operator==(const Paint &, const Paint &) = default;
};

// One side window, start and end in metres from the body's rear face;
// frosted marks the small windows beside the doors.
struct Window
{
    double start = 0;
    double end = 0;
    bool frosted = false;

    friend bool operator==(const Window &, const Window &) = default;
};

// Coach length, buffer head to buffer head.
double length(Style style);
// Door centre from each body end face.
double doorInset(Style style);
// Top of the door opening.
double doorTop(Style style);

Paint paint(Style style);

// The windows of a body `body` metres long, in drawing order.
std::vector<Window> windows(Style style, double body);

// One entrance door centred on `centre`: the opening, the interior while open
// and the leaf sliding towards +x (towardsRight) or -x by 0.94 m at open 1.
void door(const Kit &kit, double centre, bool towardsRight, Style style, const Paint &paint, double open);

// The whole coach from its rear end x0 over length(style); classNumber is
// painted beside the rear door (not in the comfortJet style; empty paints
// nothing), both doors opened by `open`.
void draw(const Kit &kit, double x0, Style style, const QString &classNumber, double open);

// Couplings at every joint of `cars` coaches of the style (at least one) and
// the locomotive in front of them, gangway bellows between the coaches, then
// the coaches themselves from x = 0, each with class "2" and doors at open.
void hauledCoaches(const Kit &kit, int cars, Style style, double open);

// The red tail lamp on the rear end of the rear coach of a hauled train.
void rearTailLamp(const Kit &kit);

} // namespace TrainCoach
