/*
 * Builds the picture once, in the constructor, and fixes the widget's size to the result. A
 * playable video is tried first and ends the constructor early; otherwise cutout() makes two
 * overlapping children, each showing its PNG or a drawn symbol. The kind, the video pointer and
 * the two picture flags record the outcome for the accessors.
 */
#include "PhoneMedia.h"

#include "L.h"
#include "LoopingVideo.h"
#include "WelcomeResources.h"
#include "WelcomeSymbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double videoRadius = 24;

// A picture scaled to a width, or the symbol standing in for it at half that width.
class Cutout : public QWidget
{
public:
    Cutout(QImage image, bool phone, int width, QWidget *parent)
        : QWidget(parent)
        , m_image(std::move(image))
        , m_phone(phone)
    {
        // The height keeps the picture's proportions: 800 by 1600 pixels at width 240 give 480.
        // Without a picture the box is a square of half the width, and nothing is divided by a
        // zero image width.
        if (!m_image.isNull())
            setFixedSize(width, int(std::lround(width * double(m_image.height()) / m_image.width())));
        else
            setFixedSize(width / 2, width / 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_image.isNull()) {
            painter.drawImage(rect(), m_image);
            return;
        }
        // Ultra-light: a thin line in the secondary colour.
        const QRectF box(rect());
        const QPainterPath path = m_phone ? WelcomeSymbols::phone(box) : WelcomeSymbols::watch(box);
        // The line grows with the box: 2 wide for the phone's 120 square, never under 1.
        painter.setPen(QPen(palette().color(QPalette::PlaceholderText), std::max(1.0, box.width() / 60), Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
    }

private:
    QImage m_image;
    bool m_phone;
};

} // namespace

PhoneMedia::PhoneMedia(const QString &resourceFolder, QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (const auto file =
            WelcomeResources::url(QStringLiteral("welcome-phone"), QStringLiteral("mp4"), resourceFolder)) {
        auto *video = new LoopingVideo(file->toLocalFile(), videoSize * 2, this);
        video->setFixedSize(videoSize);
        video->setCornerRadius(videoRadius);
        if (video->isPlayable()) {
            m_kind = Kind::video;
            m_video = video;
            setFixedSize(videoSize);
            return;
        }
        // Whether the file plays is known only once the object exists. A video that does not play
        // is deleted here, which also takes it out of this widget's children before the cutouts
        // are added.
        delete video;
    }
    QWidget *watch = cutout(resourceFolder, QStringLiteral("welcome-watch"), false, watchWidth, m_watchPicture);
    QWidget *phone = cutout(resourceFolder, QStringLiteral("welcome-iphone"), true, phoneWidth, m_phonePicture);
    phone->setAccessibleName(L::pick(QStringLiteral("Velbo v iPhonu"), QStringLiteral("Velbo on an iPhone")));
    watch->setAccessibleName(
        L::pick(QStringLiteral("Velbo na Apple Watch"), QStringLiteral("Velbo on an Apple Watch")));
    // Bottom-leading: the phone 160 pt in, the watch at the edge, over the
    // phone's left part and 34 pt lower.
    const int width = std::max(phoneInset + phone->width(), watch->width());
    // With a phone 480 high and a watch 250 high, the height is max(480, 216) = 480. The watch's
    // top is then at 264 and its bottom at 514, so its last 34 points are cut off by this widget's
    // edge.
    const int height = std::max(phone->height(), watch->height() - watchDrop);
    setFixedSize(width, height);
    phone->move(phoneInset, height - phone->height());
    watch->move(0, height - watch->height() + watchDrop);
    // The watch was created first and would otherwise lie under the phone.
    watch->raise();
}

QWidget *PhoneMedia::cutout(const QString &resourceFolder, const QString &name, bool phone, int width, bool &found)
{
    QImage image;
    if (const auto file = WelcomeResources::url(name, QStringLiteral("png"), resourceFolder))
        image = QImage(file->toLocalFile());
    // A file that exists but cannot be decoded counts as not found, just like a missing one.
    found = !image.isNull();
    return new Cutout(std::move(image), phone, width, this);
}
