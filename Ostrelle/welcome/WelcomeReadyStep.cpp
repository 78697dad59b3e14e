/*
 * Builds a page with a heading, a list of tips and a card of settings: board size, number of
 * departures and, when a value for it is given, opening at login. The present size and row count
 * are read once in the constructor and kept in m_size and m_rows. The controls lead to chooseSize
 * and stepRows, which compare against these copies and write through the inputs only on a real
 * change. The login switch passes its state straight on.
 */
#include "WelcomeReadyStep.h"

#include "L.h"
#include "SegmentedControl.h"
#include "Stepper.h"
#include "StyledText.h"
#include "SwitchToggle.h"
#include "TabularNumber.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double cardRadius = 18;
constexpr int rowInset = 16;
constexpr int rowHeight = 42;
constexpr int contentWidth = 560;

QFont systemFont(double points, Canvas::FontWeight weight)
{
    Canvas::Fonts::ensureRegistered();
    QFont font = Canvas::Fonts::font(weight, int(std::lround(points)));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The settings card's rounded ground.
class Card : public QWidget
{
public:
    explicit Card(QWidget *parent)
        : QWidget(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cardRadius, cardRadius);
        painter.fillPath(shape, WindowPalette::of(*this).primaryAt(0.06));
    }
};

// The widget spans the whole card, but its line is painted 16 in from each side, level with the
// contents of the rows that option builds.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(rowInset, 0, -rowInset, 0), WindowPalette::of(*this).primaryAt(0.12));
    }
};

QWidget *tip(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The body's width below subtracts this same 10, so the two have to change together. A bullet
    // 6 wide leaves 560 - 6 - 10 = 544 for the text.
    layout->setSpacing(10);
    auto *bullet = new QLabel(QStringLiteral("•"), row);
    bullet->setFont(systemFont(14, Canvas::FontWeight::Bold));
    layout->addWidget(bullet, 0, Qt::AlignTop);
    TextStyle style{systemFont(14, Canvas::FontWeight::Regular), 2, QPalette::WindowText};
    auto *body = new StyledText(text, style, row);
    // A fixed width lets the row take the height of the wrapped lines.
    body->setFixedWidth(contentWidth - bullet->sizeHint().width() - 10);
    layout->addWidget(body, 1);
    return row;
}

// Lays out one settings row with the title at the left and the control pushed to the right edge.
// It takes a single widget, so a control made of several parts has to be wrapped in one first.
QWidget *option(const QString &title, QWidget *control, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setFixedHeight(rowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(rowInset, 0, rowInset, 0);
    layout->setSpacing(10);
    auto *label = new QLabel(title, row);
    label->setFont(systemFont(14, Canvas::FontWeight::Semibold));
    layout->addWidget(label);
    layout->addStretch(1);
    // The row becomes the control's parent and deletes it with itself, which is why callers can
    // create controls without a parent.
    control->setParent(row);
    layout->addWidget(control);
    return row;
}

} // namespace

QString WelcomeReadyStep::title()
{
    return L::pick(QStringLiteral("A je to"), QStringLiteral("You're all set"));
}

QString WelcomeReadyStep::lead()
{
    return L::pick(QStringLiteral("Tabule už je na vašem panelu. Dobré vědět:"),
                   QStringLiteral("Your board is on the panel now. Good to know:"));
}

QStringList WelcomeReadyStep::tips()
{
    if (L::isCzech())
        return {QStringLiteral("Asi 40 sekund před každým odjezdem přijede jeho vůz a pak odjede přesně na čas."),
                QStringLiteral("Kde známe konkrétní vůz, uvidíte jeho skutečný model, třeba Škodu 15T v Praze."),
                QStringLiteral("Najeďte myší na tabuli a můžete změnit zastávku.")};
    return {QStringLiteral("About 40 seconds before each departure, its vehicle rolls in, then leaves right on time."),
            QStringLiteral("Where we know the actual vehicle, you'll see its real model, like a Škoda 15T in Prague."),
            QStringLiteral("Hover over the board to switch stops.")};
}

WelcomeReadyStep::WelcomeReadyStep(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    // Read once; nothing is written while the step is built.
    m_size = m_inputs.boardSize.value();
    // Without a getter the count starts at minRows. A stored value outside the range is shown
    // clamped, but the store keeps it until the user steps to another number.
    m_rows = std::clamp(m_inputs.boardRows.get ? m_inputs.boardRows.value() : minRows, minRows, maxRows);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *content = new QWidget(this);
    // The fixed width keeps the text and the card from stretching on a wider page; the spare room
    // stays empty on the right.
    content->setFixedWidth(contentWidth);
    column->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new StyledText(title(), velboHeading(44), content));
    layout->addSpacing(4);
    layout->addWidget(new StyledText(lead(), velboLead(15), content));
    layout->addSpacing(16);
    auto *tipColumn = new QVBoxLayout;
    tipColumn->setSpacing(8);
    for (const QString &text : tips())
        tipColumn->addWidget(tip(text, content));
    layout->addLayout(tipColumn);
    layout->addSpacing(20);

    auto *card = new Card(content);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    layout->addWidget(card);

    // Board size: one joined control, a segment per size.
    const QString sizeTitle = L::pick(QStringLiteral("Velikost tabule"), QStringLiteral("Board size"));
    m_sizes = new SegmentedControl(m_inputs.boardSizeNames);
    m_sizes->setFixedWidth(240);
    m_sizes->setAccessibleName(sizeTitle);
    // Set before the signal is connected, so showing the present size cannot come back as a choice
    // by the user.
    m_sizes->setCurrentIndex(m_size);
    connect(m_sizes, &SegmentedControl::activated, this, &WelcomeReadyStep::chooseSize);
    cardLayout->addWidget(option(sizeTitle, m_sizes, card));
    cardLayout->addWidget(new Divider(card));
    // Raised beside each Divider that is added: once here, and once more when the login row is
    // built.
    ++m_dividers;

    // Rows shown: the number in tabular digits and a stepper.
    const QString rowsTitle = L::pick(QStringLiteral("Zobrazené odjezdy"), QStringLiteral("Departures shown"));
    // Holds the number and the stepper together, as option takes one control per row.
    auto *counter = new QWidget;
    auto *counterRow = new QHBoxLayout(counter);
    counterRow->setContentsMargins(0, 0, 0, 0);
    counterRow->setSpacing(8);
    m_rowsLabel = new TabularNumber(m_rows, counter);
    m_rowsLabel->setFont(systemFont(14, Canvas::FontWeight::Semibold));
    counterRow->addWidget(m_rowsLabel);
    m_stepper = new Stepper(counter);
    m_stepper->setAccessibleName(rowsTitle);
    // The two buttons get the row's title plus a sign, so a screen reader can tell them apart and
    // knows what they change.
    m_stepper->down().setAccessibleName(rowsTitle + QStringLiteral(" −"));
    m_stepper->up().setAccessibleName(rowsTitle + QStringLiteral(" +"));
    counterRow->addWidget(m_stepper);
    connect(&m_stepper->down(), &QToolButton::clicked, this, [this] { stepRows(-1); });
    connect(&m_stepper->up(), &QToolButton::clicked, this, [this] { stepRows(1); });
    // The same rule as in stepRows, applied here because that method does not run until the first
    // click. A count already at minRows starts with the minus button off.
    m_stepper->down().setEnabled(m_rows > minRows);
    m_stepper->up().setEnabled(m_rows < maxRows);
    cardLayout->addWidget(option(rowsTitle, counter, card));

    // Opening at login: only a packaged build has a login item.
    if (m_inputs.opensAtLogin) {
        cardLayout->addWidget(new Divider(card));
        ++m_dividers;
        const QString loginTitle = L::pick(QStringLiteral("Spouštět po přihlášení"), QStringLiteral("Open at login"));
        m_login = new SwitchToggle;
        // Checked before toggled is connected; otherwise a setting that is already on would be
        // written back while the page is built.
        m_login->setChecked(*m_inputs.opensAtLogin);
        m_login->setAccessibleName(loginTitle);
        connect(m_login, &QCheckBox::toggled, this, [this](bool on) {
            // The setter may be empty even when a value was given; the switch then changes on
            // screen only.
            if (m_inputs.setOpensAtLogin)
                m_inputs.setOpensAtLogin(on);
        });
        cardLayout->addWidget(option(loginTitle, m_login, card));
    }
}

QAbstractButton *WelcomeReadyStep::sizeSegment(int index) const
{
    return m_sizes->segment(index);
}

// Hands out the stepper's own button, the one connected to stepRows(-1), so a click on it takes
// the same path as the user's.
QToolButton &WelcomeReadyStep::fewerRows() const
{
    return m_stepper->down();
}

QToolButton &WelcomeReadyStep::moreRows() const
{
    return m_stepper->up();
}

void WelcomeReadyStep::chooseSize(int index)
{
    // A click on the segment already chosen writes nothing.
    if (index == m_size)
        return;
    // Stored before the write, so a call that comes back with the same index during the write ends
    // at the check above.
    m_size = index;
    m_inputs.boardSize.write(index);
}

void WelcomeReadyStep::stepRows(int by)
{
    // At maxRows a step of 1 is clamped back to maxRows, so the count stays as it was and the
    // method returns before the write.
    const int rows = std::clamp(m_rows + by, minRows, maxRows);
    // Both buttons are set on every call, since leaving one end has to switch that end's button on
    // again.
    m_stepper->down().setEnabled(rows > minRows);
    m_stepper->up().setEnabled(rows < maxRows);
    if (rows == m_rows)
        return;
    m_rows = rows;
    m_rowsLabel->setValue(rows);
    // Written last, when the label, the buttons and m_rows already agree on the new count, so code
    // run by the write finds the page up to date.
    m_inputs.boardRows.write(rows);
}
