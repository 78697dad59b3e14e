/*
 * Wraps a frameless QLineEdit in a painted capsule and keeps its clear button in step with the
 * text. Typing travels from the edit's textEdited signal to this widget's own signal of that name,
 * while setText changes the text silently from outside. Clearing combines the two: it empties the
 * field through setText and then emits the signal itself. The capsule is painted by this widget,
 * not by the edit, so an event filter on the edit repaints it when the focus moves.
 */
#include "PickerSearchField.h"

#include "L.h"
#include "Symbols.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int symbolSide = 15;
constexpr double fillOpacity = 0.08;
constexpr double restingOutlineOpacity = 0.12;
constexpr double focusOutlineOpacity = 0.8;

// The clear button: a filled circle with its cross cut out.
class ClearButton : public QAbstractButton
{
public:
    explicit ClearButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        // The button is 19 wide and paintEvent insets by 2 on each side, so the symbol is 15 like
        // the glass, with a slightly larger area to click.
        setFixedSize(symbolSide + 4, symbolSide + 4);
        setCursor(Qt::ArrowCursor);
        // Clicking the cross must not take the keyboard away from the edit.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Symbols::paint(painter, Symbols::Symbol::clear, QRectF(rect()).adjusted(2, 2, -2, -2),
                       WindowPalette::of(*this).secondary);
    }
};

// The glass, drawn where the layout puts it.
class GlassLabel : public QWidget
{
public:
    explicit GlassLabel(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(symbolSide, symbolSide);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Symbols::paint(painter, Symbols::Symbol::magnifyingGlass, QRectF(rect()), WindowPalette::of(*this).secondary);
    }
};

} // namespace

PickerSearchField::PickerSearchField(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_clear(new ClearButton(this))
{
    // The class constant 36, which hides QWidget::height() here.
    setFixedHeight(height);
    setCursor(Qt::IBeamCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(new GlassLabel(this));
    row->addWidget(m_edit, 1);
    row->addWidget(m_clear);

    const QString placeholder = L::pick(QStringLiteral("Hledat zastávku"), QStringLiteral("Search for a stop"));
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(placeholder);
    m_edit->setFrame(false);
    m_edit->setFont(Canvas::Fonts::font(Canvas::FontWeight::Regular, 15));
    // No ground of its own: the capsule behind shows through. Only that one
    // role is set, so text, placeholder and selection keep following the
    // window's palette (a style sheet would cut the edit off from it).
    QPalette clearGround;
    clearGround.setBrush(QPalette::Base, Qt::transparent);
    m_edit->setPalette(clearGround);
    m_edit->setTextMargins(0, 0, 0, 0);
    m_edit->installEventFilter(this);
    m_clear->setAccessibleName(L::pick(QStringLiteral("Vymazat"), QStringLiteral("Clear")));
    m_clear->hide();

    // QLineEdit emits textEdited for the user's edits only, so text set through setText does not
    // come back as a change.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        Q_EMIT textEdited(text);
    });
    connect(m_clear, &QAbstractButton::clicked, this, &PickerSearchField::clear);
}

// QLineEdit::setText moves the cursor to the end, so text that is already there is not set again:
// an owner echoing the user's typing would otherwise pull the cursor out of the middle of a word.
void PickerSearchField::setText(const QString &text)
{
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_clear->setVisible(!text.isEmpty());
}

// setText is silent, so the empty text has to be emitted by hand for the owner to learn of it.
void PickerSearchField::clear()
{
    setText(QString());
    Q_EMIT textEdited(QString());
    m_edit->setFocus(Qt::OtherFocusReason);
}

void PickerSearchField::paintEvent(QPaintEvent *)
{
    const WindowPalette palette = WindowPalette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool focused = m_edit->hasFocus();
    const double lineWidth = focused ? 2 : 1;
    // Stroked inside the outline: the capsule shrinks by half the line.
    const QRectF outer = QRectF(rect());
    // With focus the line is 2 wide: the 36 high capsule is inset by 1 on each side to 34, radius
    // 17, and the stroke ends exactly at the widget's edge instead of being clipped.
    const QRectF inner = outer.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    QPainterPath capsule;
    capsule.addRoundedRect(outer, outer.height() / 2, outer.height() / 2);
    painter.fillPath(capsule, palette.primaryAt(fillOpacity));
    QPainterPath outline;
    outline.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(focused ? WindowPalette::withOpacity(palette.accent, focusOutlineOpacity)
                                : palette.primaryAt(restingOutlineOpacity),
                        lineWidth));
    painter.drawPath(outline);
}

// Presses on the padding or the glass land here and put the keyboard in the edit.
void PickerSearchField::mousePressEvent(QMouseEvent *event)
{
    m_edit->setFocus(Qt::MouseFocusReason);
    event->accept();
}

// Only watches: the event goes on to the edit, whose own repaint would not cover the capsule's
// outline.
bool PickerSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}
