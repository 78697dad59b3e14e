#include "WelcomePhoneStep.h"

#include "L.h"
#include "PhoneMedia.h"
#include "QRCodeView.h"
#include "StyledText.h"
#include "VelboButtonStyle.h"
#include "WelcomeSymbols.h"
#include "WelcomeView.h"
#include "WindowPalette.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int tileInset = 12;
constexpr double tileRadius = 18;
constexpr int columnBottom = 14;
constexpr int columnTrailing = -18;
constexpr std::chrono::milliseconds noteShown{2500};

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
    return L::pick(QStringLiteral("Živé odjezdy v kapse: Velbo"), QStringLiteral("Live departures in your pocket: Velbo"))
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

WelcomePhoneStep::WelcomePhoneStep(const QString &resourceFolder, QWidget *parent)
    : QWidget(parent)
{
    const QUrl url = WelcomeView::appURL();
    const QString shown = address(url);

    // The media first, so the texts and the QR column lie over it.
    m_media = new PhoneMedia(resourceFolder, this);

    auto *texts = m_texts = new QWidget(this);
    auto *textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(4);
    textColumn->addWidget(new StyledText(title(), velboHeading(44), texts));
    textColumn->addSpacing(10);
    auto *lead = new StyledText(sentence(), velboLead(15), texts);
    lead->setFixedWidth(300);
    textColumn->addWidget(lead);
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_qrColumn = new QWidget(this);
    auto *qr = new QVBoxLayout(m_qrColumn);
    qr->setContentsMargins(0, 0, 0, 0);
    qr->setSpacing(10);
    auto *tile = new QRTile(m_qrColumn);
    m_code = new QRCodeView(QRCodeView::modules(url.toString()), tile);
    m_code->setGeometry(tileInset, tileInset, qrSide, qrSide);
    tile->setAccessibleName(L::pick(QStringLiteral("QR kód na "), QStringLiteral("QR code for ")) + shown);
    qr->addWidget(tile, 0, Qt::AlignHCenter);

    auto *link = new QLabel(m_qrColumn);
    QFont linkFont = link->font();
    linkFont.setPointSizeF(14);
    linkFont.setBold(true);
    link->setFont(linkFont);
    link->setText(QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;color:%3\">%2</a>")
                      .arg(url.toString().toHtmlEscaped(), shown.toHtmlEscaped(),
                           palette().color(QPalette::WindowText).name()));
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    qr->addWidget(link, 0, Qt::AlignHCenter);

    m_share = new VelboButtonStyle(L::pick(QStringLiteral("Sdílet"), QStringLiteral("Share")),
                                   VelboButtonOptions{false, true, std::nullopt}, m_qrColumn);
    connect(m_share, &QAbstractButton::clicked, this, &WelcomePhoneStep::share);
    qr->addWidget(m_share, 0, Qt::AlignHCenter);

    m_note = new QLabel(L::pick(QStringLiteral("Odkaz je ve schránce"), QStringLiteral("Link copied")), m_qrColumn);
    m_note->setAlignment(Qt::AlignHCenter);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    QSizePolicy keepRoom = m_note->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_note->setSizePolicy(keepRoom);
    m_note->hide();
    qr->addWidget(m_note, 0, Qt::AlignHCenter);
    m_qrColumn->adjustSize();
}

void WelcomePhoneStep::share()
{
    QApplication::clipboard()->setText(sharedText(WelcomeView::appURL()));
    m_note->show();
    QTimer::singleShot(noteShown, m_note, &QWidget::hide);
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
    const QRect area = m_area.isValid() ? m_area
                                        : QRect(0, 0, width(), std::max(0, height() - int(std::lround(mediaOverhang))));
    m_media->move(area.left(), height() - m_media->height());
    m_qrColumn->move(area.right() + 1 - m_qrColumn->width() - columnTrailing,
                     area.bottom() + 1 - columnBottom - m_qrColumn->height());
    const int textWidth = std::max(0, m_qrColumn->x() - area.left() - 10);
    m_texts->setGeometry(area.left(), area.top(), textWidth, m_texts->layout()->totalHeightForWidth(textWidth));
}
