#include "TramArtLights.h"

#include "Kit.h"
#include "art/road/TrolleySkodaSolaris24.h"
#include "art/trams/Skoda14T.h"
#include "art/trams/Skoda15T.h"

#include <algorithm>
#include <array>

namespace TramArt {

namespace {

using namespace ChristmasLights;

constexpr double garlandWidth = 0.09;
// How far the strings of the articulated models hang in from the ends of
// their sections: far at the vehicle's two ends (clear of the cab roofs),
// a little at the joints.
constexpr double jointClearance = 0.12;

// The roof line of section i, clear of the vehicle's ends and of the joints.
template<typename Sections>
std::array<QPointF, 2> roofLine(const Sections &sections, std::size_t i, double roof, double endClearance)
{
    const double from = sections[i].start + (i == 0 ? endClearance : jointClearance);
    const double to = sections[i].end - (i + 1 == sections.size() ? endClearance : jointClearance);
    return {QPointF(from, roof), QPointF(to, roof)};
}

// One garland along the roof line of each section, seeds 7, 8, ...
template<typename Sections>
void sectionGarlands(Decoration &out, const Sections &sections, double roof, double endClearance, const Tone &tone,
                     const Lighting &lighting)
{
    for (std::size_t i = 0; i < sections.size(); ++i)
        out.push_back(garland(roofLine(sections, i, roof, endClearance), tone, garlandWidth, 7 + i, lighting));
}

// The 14T: a garland over each section and, at every joint, a drop down each
// section end from the roof to the skirt.
Decoration skoda14T(const Lighting &lighting)
{
    constexpr double roof = 3.02;
    constexpr double skirt = 0.9;
    const Tone &tone = cool();
    const auto &sections = Skoda14T::sections;
    Decoration out;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        out.push_back(garland(roofLine(sections, i, roof, 1.0), tone, garlandWidth, 7 + i, lighting));
        if (i + 1 == sections.size())
            break;
        const double rear = sections[i].end - 0.1;
        const double front = sections[i + 1].start + 0.1;
        const QPointF rearDrop[] = {{rear, roof}, {rear, skirt}};
        const QPointF frontDrop[] = {{front, roof}, {front, skirt}};
        out.push_back(string(rearDrop, tone, 70 + i, lighting));
        out.push_back(string(frontDrop, tone, 80 + i, lighting));
    }
    return out;
}

Decoration singleBody(SingleBody body, const Lighting &lighting)
{
    // The buses' roof line, in front of the rear cap.
    constexpr double busRoof = 2.86;
    Decoration out;
    switch (body) {
    case SingleBody::skoda14T:
        return skoda14T(lighting);
    case SingleBody::lubricatorTram:
        return lubricator(lighting);
    case SingleBody::busSorNB12: {
        const QPointF roof[] = {{0.35, busRoof}, {11.83, busRoof}};
        out.push_back(garland(roof, warm(), garlandWidth, 7, lighting));
        break;
    }
    case SingleBody::busSorNB18: {
        // Over the two bodies, clear of the bellows between them.
        const QPointF rear[] = {{0.35, busRoof}, {6.74, busRoof}};
        const QPointF front[] = {{8.66, busRoof}, {18.4, busRoof}};
        out.push_back(garland(rear, warm(), garlandWidth, 7, lighting));
        out.push_back(garland(front, warm(), garlandWidth, 8, lighting));
        break;
    }
    case SingleBody::trolleySkodaSolaris24:
        sectionGarlands(out, TrolleySkodaSolaris24::sections, busRoof, 0.35, warm(), lighting);
        break;
    default:
        break;
    }
    return out;
}

} // namespace

const Tone &lightTone(const Model &model)
{
    if (const TatraT3::Variant *variant = model.as<TatraT3::Variant>())
        return *variant == TatraT3::Variant::classic ? warm() : cool();
    if (const SingleBody *body = model.as<SingleBody>(); body && *body == SingleBody::skoda14T)
        return cool();
    return warm();
}

Decoration lightStrings(const Model &model, const Lighting &lighting)
{
    if (!model.hasLights())
        return {};
    if (model.as<Skoda15T::Livery>()) {
        Decoration out;
        sectionGarlands(out, Skoda15T::sections, 3.03, 1.45, warm(), lighting);
        return out;
    }
    if (const TatraT3::Variant *variant = model.as<TatraT3::Variant>())
        return tatraT3(*variant, lighting);
    if (const SingleBody *body = model.as<SingleBody>())
        return singleBody(*body, lighting);
    return {};
}

void christmasLights(const Kit &kit, const Model &model)
{
    const Decoration strings = lightStrings(model, Lighting{kit.onePixel, kit.twinkle});
    if (strings.empty())
        return;
    Canvas::Context &context = kit.context;
    context.save();
    context.setShadow({0, 0}, 0.17 / std::max(kit.onePixel, 0.0001), lightTone(model).glow);
    context.beginTransparencyLayer();
    paint(context, strings);
    context.endTransparencyLayer();
    context.restore();
}

} // namespace TramArt
