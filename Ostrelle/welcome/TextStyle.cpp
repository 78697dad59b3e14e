/*
 * Assembles the fonts, line spacing and colour roles of the heading and lead styles. systemFont()
 * serves both the lead and the heading without a family of its own; both heading forms end in
 * capitals.
 */
#include "TextStyle.h"

#include "WelcomeResources.h"
#include "canvas/Fonts.h"

#include <cmath>

namespace {

QFont systemFont(Canvas::FontWeight weight, double size)
{
    Canvas::Fonts::ensureRegistered();
    QFont font = Canvas::Fonts::font(weight);
    // QFont takes only whole pixel sizes above zero, so the size is rounded and kept at 1 or more.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

TextStyle velboHeading(double size)
{
    return velboHeading(size, WelcomeResources::headingFontName());
}

TextStyle velboHeading(double size, const std::optional<QString> &headingFamily)
{
    TextStyle style;
    if (headingFamily) {
        style.font = QFont(*headingFamily);
        style.font.setPixelSize(std::max(1, int(std::lround(size))));
        style.lineSpacing = 2;
    } else {
        // At size 44 this asks for 35.2, set as 35 pixels, with letters 1.32 closer.
        style.font = systemFont(Canvas::FontWeight::Bold, 0.8 * size);
        style.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.03 * size);
    }
    style.font.setCapitalization(QFont::AllUppercase);
    return style;
}

TextStyle velboLead(double size)
{
    TextStyle style;
    style.font = systemFont(Canvas::FontWeight::Regular, size);
    style.lineSpacing = 4;
    // The windows' palettes keep their secondary text colour in this role.
    style.role = QPalette::PlaceholderText;
    return style;
}
