#include "WelcomePhoneStep.h"

#include "L.h"
#include "PhoneMedia.h"
#include "FocusRing.h"
#include "QRCodeView.h"
#include "ReturnKey.h"
#include "StyledText.h"
#include "Symbols.h"
#include "VelboButtonStyle.h"
#include "WelcomeView.h"
#include "WindowPalette.h"
#include "canvas/Fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr int tileInset = 12;
constexpr double tileRadius = 18;
constexpr int columnBottom = 14;
constexpr int columnTrailing = -18;
constexpr std::chrono::milliseconds noteShown{2500};
constexpr int leadWidth = 300;
constexpr int leadGap = 4 + 10; // the column's spacing and the room above the lead
constexpr int noteGap = 2;
constexpr int linkSize = 14;

// The page address as a link: drawn in the window's text colour when it is
// painted (so it follows the palette the window has then), opening the page
// on a click or on Space or Return while it has the focus.
class LinkText : public QLabel
{
public:
    LinkText(const QString &shown, const QUrl &url, QWidget *parent)
        : QLabel(shown, parent)
        , m_url(url)
    {
        Canvas::Fonts::ensureRegistered();
        QFont font = Canvas::Fonts::font(Canvas::FontWeight::Bold);
        font.setPixelSize(linkSize);
        setFont(font);
        setForegroundRole(QPalette::WindowText);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setAccessibleName(shown);
    }

protected:
    bool event(QEvent *event) override
    {
        // Return opens the page rather than moving on to the next step.
        return ReturnKey::acts(*this, event, [this] { QDesktopServices::openUrl(m_url); }) || QLabel::event(event);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            QDesktopServices::openUrl(m_url);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            QDesktopServices::openUrl(m_url);
            return;
        }
        QLabel::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        if (FocusRing::shows(*this)) {
            QPainter painter(this);
            FocusRing::paint(painter, QRectF(rect()), 6, FocusRing::colour(WindowPalette::of(*this), false));
        }
    }

private:
    QUrl m_url;
};

// The white rounded tile behind the QR code.
class QRTile : public QWidget
{
public:
    explicit QRTile(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(WelcomePhoneStep::qrSide + 2 * tileInset, WelcomePhoneStep::qrSide + 2 * tileInset);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
        painter.fillPath(shape, Qt::white);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), tileRadius - 0.5, tileRadius - 0.5);
        painter.setPen(QPen(QColor(0, 0, 0, 20), 1));
        painter.drawPath(inner);
    }
};

} // namespace

QString WelcomePhoneStep::address(const QUrl &url)
{
    return url.toString(QUrl::RemoveScheme).mid(2); // drop the "//" left of the host
}

QString WelcomePhoneStep::sharedText(const QUrl &url)
{
    return L::pick(QStringLiteral("Živé odjezdy v kapse: Velbo"),
                   QStringLiteral("Live departures in your pocket: Velbo"))
        + u' ' + url.toString();
}

QString WelcomePhoneStep::title()
{
    return L::pick(QStringLiteral("Velbo i v telefonu"), QStringLiteral("Velbo on your phone, too"));
}

QString WelcomePhoneStep::sentence()
{
    return L::pick(QStringLiteral("Stejné živé odjezdy v kapse i na zápěstí, na iPhonu i Androidu."),
                   QStringLiteral("The same live departures in your pocket and on your wrist, on iPhone and Android."));
}

WelcomePhoneStep::WelcomePhoneStep(const QString &resourceFolder, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
{
    const QUrl url = WelcomeView::appURL();
    const QString shown = address(url);

    // The media first, so the texts and the QR column lie over it.
    m_media = new PhoneMedia(resourceFolder, this);

    m_title = new StyledText(title(), velboHeading(44), this);
    m_lead = new StyledText(sentence(), velboLead(15), this);
    for (QWidget *text : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_lead)})
        text->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_qrColumn = new QWidget(this);
    auto *qr = new QVBoxLayout(m_qrColumn);
    qr->setContentsMargins(0, 0, 0, 0);
    qr->setSpacing(10);
    auto *tile = new QRTile(m_qrColumn);
    m_code = new QRCodeView(QRCodeView::modules(url.toString()), tile);
    m_code->setGeometry(tileInset, tileInset, qrSide, qrSide);
    tile->setAccessibleName(L::pick(QStringLiteral("QR kód na "), QStringLiteral("QR code for ")) + shown);
    qr->addWidget(tile, 0, Qt::AlignHCenter);

    m_link = new LinkText(shown, url, m_qrColumn);
    qr->addWidget(m_link, 0, Qt::AlignHCenter);

    m_share = new VelboButtonStyle(L::pick(QStringLiteral("Sdílet"), QStringLiteral("Share")),
                                   VelboButtonOptions{false, true, std::nullopt}, m_qrColumn);
    m_share->setSymbol(Symbols::Symbol::share);
    connect(m_share, &QAbstractButton::clicked, this, &WelcomePhoneStep::share);
    qr->addWidget(m_share, 0, Qt::AlignHCenter);

    // The note shows under the column, in the room above the rail, so that
    // neither its showing nor its hiding moves the column.
    m_note = new QLabel(L::pick(QStringLiteral("Odkaz je ve schránce"), QStringLiteral("Link copied")), this);
    m_note->setAlignment(Qt::AlignHCenter);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    m_note->hide();
    m_qrColumn->adjustSize();
}

void WelcomePhoneStep::share()
{
    QApplication::clipboard()->setText(sharedText(WelcomeView::appURL()));
    m_note->show();
    std::erase_if(m_noteHides, [](const std::unique_ptr<Clock::Timer> &hide) { return !hide->isActive(); });
    m_noteHides.push_back(m_clock.singleShot(noteShown, [note = m_note] { note->hide(); }));
}

void WelcomePhoneStep::setPageArea(const QRect &area)
{
    m_area = area;
    layOut();
}

void WelcomePhoneStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void WelcomePhoneStep::layOut()
{
    // Without an area given, the page area is this widget less the strip below.
    const QRect area =
        m_area.isValid() ? m_area : QRect(0, 0, width(), std::max(0, height() - int(std::lround(mediaOverhang))));
    m_media->move(area.left(), height() - m_media->height());
    m_qrColumn->move(area.right() + 1 - m_qrColumn->width() - columnTrailing,
                     area.bottom() + 1 - columnBottom - m_qrColumn->height());
    m_note->adjustSize();
    m_note->move(m_qrColumn->geometry().center().x() - m_note->width() / 2,
                 m_qrColumn->geometry().bottom() + 1 + noteGap);

    // The column from the wrapped heights: the title on one line at its own
    // width, the lead wrapped in its fixed width.
    const int titleWidth = m_title->sizeHint().width();
    m_title->setGeometry(area.left(), area.top(), titleWidth, m_title->heightForWidth(titleWidth));
    m_lead->setGeometry(area.left(), m_title->geometry().bottom() + 1 + leadGap, leadWidth,
                        m_lead->heightForWidth(leadWidth));
}
