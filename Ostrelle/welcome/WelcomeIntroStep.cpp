/*
 * Stacks the icon, the heading and one sentence in a centred column, with texts picked by L::pick.
 * The constructor takes the picture from icon(), which asks iconFile() for a path and falls back
 * to the application's window icon. All of it is settled at construction; nothing is refreshed
 * later.
 */
#include "WelcomeIntroStep.h"

#include "AppInfo.h"
#include "L.h"
#include "StyledText.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int iconSide = 72;
// The application icon is named after the identifier, as installed.
QString iconPath()
{
    return QStringLiteral("icons/hicolor/512x512/apps/%1.png").arg(QString::fromUtf8(AppInfo::identifier));
}

class IconView : public QWidget
{
public:
    IconView(QImage image, QWidget *parent)
        : QWidget(parent)
        , m_image(std::move(image))
    {
        setFixedSize(iconSide, iconSide);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        // Black at an alpha of 31 out of 255, about 12 percent.
        shadow->setColor(QColor(0, 0, 0, 31));
        shadow->setBlurRadius(16); // Qt's radius spans the whole blur: twice the 8 pt radius
        shadow->setOffset(0, 4);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The image is stretched to the square, so one that is not square would be distorted.
        painter.drawImage(rect(), m_image);
    }

private:
    QImage m_image;
};

} // namespace

QString WelcomeIntroStep::iconFile(const QString &resourceFolder)
{
    // With an empty folder the first candidate would begin with a slash and be searched for from
    // the root of the file system.
    if (resourceFolder.isEmpty())
        return {};
    const QString path = iconPath();
    // The folder itself comes before its parent. For /usr/share/velbo the second candidate passes
    // through "..", which canonicalFilePath() resolves to a path under /usr/share/icons.
    for (const QString &candidate : {resourceFolder + u'/' + path, resourceFolder + QStringLiteral("/../") + path}) {
        const QFileInfo file(candidate);
        if (file.isFile())
            return file.canonicalFilePath();
    }
    return {};
}

QImage WelcomeIntroStep::icon(const QString &resourceFolder)
{
    const QString file = iconFile(resourceFolder);
    QImage image = file.isEmpty() ? QImage() : QImage(file);
    // Also reached when the file exists but cannot be decoded. The window icon is asked for at
    // 144, twice the side, to stay sharp at two pixels per point.
    if (image.isNull())
        image = QApplication::windowIcon().pixmap(iconSide * 2).toImage();
    return image;
}

QString WelcomeIntroStep::title()
{
    return L::pick(QStringLiteral("Velbo pro Linux"), QStringLiteral("Velbo for Linux"));
}

QString WelcomeIntroStep::sentence()
{
    return L::pick(QStringLiteral("Odjezdy z vaší zastávky přímo na panelu. Těsně před každým odjezdem přijede "
                                  "tramvaj, autobus nebo vlak a otevře dveře."),
                   QStringLiteral("Your stop's departures, right on your panel. Just before each one leaves, a tram, "
                                  "bus or train rolls in and opens its doors."));
}

WelcomeIntroStep::WelcomeIntroStep(const QString &resourceFolder, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // centred vertically.
    column->addStretch(1);
    column->addWidget(new IconView(icon(resourceFolder), this), 0, Qt::AlignHCenter);
    column->addSpacing(20);
    auto *heading = new StyledText(title(), velboHeading(84), this);
    heading->setAlignment(Qt::AlignHCenter);
    // Added without an alignment, the heading gets the column's full width and centres its own
    // lines within it.
    column->addWidget(heading);
    column->addSpacing(16);
    auto *lead = new StyledText(sentence(), velboLead(17), this);
    lead->setAlignment(Qt::AlignHCenter);
    // StyledText also measures itself against this maximum, so its size hint and height match the
    // text wrapped at 500.
    lead->setMaximumWidth(500);
    column->addWidget(lead, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
