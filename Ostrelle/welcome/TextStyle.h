#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

#include <optional>

// How a text of the windows is set: its font (capitals included), the extra
// room between its lines, and the palette role it is drawn in.
struct TextStyle
{
    QFont font;
    double lineSpacing = 0; // points added between lines
    QPalette::ColorRole role = QPalette::WindowText;

    bool operator==(const TextStyle &) const = default;
};

// The heading style at `size` points: the heading font with 2 points between
// lines; without it, the system font bold at 0.8 × size, letters drawn
// 0.03 × size closer. Capitals in both forms.
TextStyle velboHeading(double size);
// The same with an explicit heading font family (none: the system form).
TextStyle velboHeading(double size, const std::optional<QString> &headingFamily);

// The lead style: the system font at `size` points, regular, in the
// secondary colour, 4 points between lines.
TextStyle velboLead(double size);
