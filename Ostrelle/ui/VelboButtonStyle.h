#pragma once

#include "Symbols.h"
#include "WindowPalette.h"

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

#include <optional>

// How a capsule button is drawn.
struct VelboButtonOptions
{
    bool prominent = false; // filled in the accent; tinted with it otherwise
    bool compact = false;
    std::optional<double> width; // minimum width in points; none lets the label decide
};

// The windows' capsule button: filled in the accent (prominent) or tinted
// with it, in a large and a compact size. The pointer over it shades its
// ground; pressing shrinks it a little and, when filled, fades it, on a
// spring; disabled it is drawn at 40% opacity. With the keyboard focus it
// answers Return as well as Space. Colours come from the window's palette
// (WindowPalette).
class VelboButtonStyle : public QAbstractButton
{
    Q_OBJECT

public:
    using Options = VelboButtonOptions;

    // What one state of the button looks like.
    struct Look
    {
        QColor fill;       // the capsule
        QColor foreground; // label and symbol
        double opacity = 1;
        double scale = 1;

        bool operator==(const Look &) const = default;
    };

    explicit VelboButtonStyle(const QString &text, Options options = {}, QWidget *parent = nullptr);

    const Options &options() const { return m_options; }
    // A symbol drawn before the label, in the label's colour.
    void setSymbol(std::optional<Symbols::Symbol> symbol);

    static double fontSize(bool compact) { return compact ? 12 : 15; }
    static double horizontalInset(bool compact) { return compact ? 14 : 24; }
    static double minimumHeight(bool compact) { return compact ? 30 : 48; }

    static Look lookFor(const WindowPalette &palette, const Options &options, bool pressed, bool enabled,
                        bool hovered = false);
    Look look() const;
    // What is painted now: the press springs between the two looks.
    Look paintedLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // Only the capsule takes clicks, not the corners outside it.
    bool hitButton(const QPoint &pos) const override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    QRectF capsuleRect() const;
    void springTo(double pressed);

    Options m_options;
    std::optional<Symbols::Symbol> m_symbol;
    double m_pressed = 0; // 0 resting … 1 pressed
    QVariantAnimation m_press;
};
