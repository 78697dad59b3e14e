// velbo-welcomeart: makes the onboarding's resources, the application icon
// (SVG and PNGs for the hicolor theme), the phone and watch pictures and the
// phone video, into the folder given (Resources/ of the source tree).
#include "AppIcon.h"
#include "AppInfo.h"
#include "DevicePictures.h"
#include "VideoEncoder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace {

// The sizes up to AppIcon::solidUpTo, 16 to 48, come out with the solid mark, and those from 64
// with the dots.
constexpr int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

// QSaveFile replaces the target only on commit, so a null image or a failed encoding leaves an
// earlier file as it was. If the folder cannot be made, open fails and reports it.
bool savePng(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return !image.isNull() && file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

bool saveText(const QString &text, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

bool writeVideo(const QString &path)
{
    VideoEncoder encoder;
    // 240 x 320 points at two pixels each give 480 x 640, the size of the images videoFrame()
    // returns.
    const QSize size(int(DevicePictures::videoSize.width() * DevicePictures::pixelsPerPoint),
                     int(DevicePictures::videoSize.height() * DevicePictures::pixelsPerPoint));
    // About 300 kB for the six seconds.
    if (!encoder.open(path, {size, DevicePictures::videoFramesPerSecond, 750'000, 60})) {
        QTextStream(stderr) << encoder.errorString() << '\n';
        return false;
    }
    // Adds the 6 * 24 = 144 frames in order of time, and stops at the first one the encoder
    // refuses.
    for (int n = 0; n < DevicePictures::videoFrames; ++n) {
        if (!encoder.addFrame(DevicePictures::videoFrame(n))) {
            QTextStream(stderr) << encoder.errorString() << '\n';
            return false;
        }
    }
    return encoder.finish();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as one, so exactly one folder must be given. Wrong usage exits
    // with 2, a failed write with 1.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: velbo-welcomeart RESOURCES-FOLDER\n";
        return 2;
    }
    const QDir out(args.at(1));
    bool ok = true;
    // Reports a failure and carries on, so one bad file does not keep the rest from being made; ok
    // remembers it for the exit code.
    const auto step = [&ok](bool done, const QString &what) {
        if (!done) {
            QTextStream(stderr) << "cannot write " << what << '\n';
            ok = false;
        }
    };
    // Named after the identifier, as the desktop entry's Icon key names it.
    const QString iconName = QString::fromUtf8(AppInfo::identifier);
    for (const int pixels : iconSizes) {
        // The first arg fills both %1 places, giving 16x16 for 16.
        const QString path = out.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(pixels).arg(iconName));
        step(savePng(AppIcon::render(pixels), path), path);
    }
    const QString svgPath = out.filePath(QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(iconName));
    step(saveText(AppIcon::svg(), svgPath), svgPath);
    step(savePng(DevicePictures::phone(), out.filePath(QStringLiteral("welcome-iphone.png"))),
         QStringLiteral("welcome-iphone.png"));
    step(savePng(DevicePictures::watch(), out.filePath(QStringLiteral("welcome-watch.png"))),
         QStringLiteral("welcome-watch.png"));
    // writeVideo() makes no folder itself; the PNG steps before it have already tried to create
    // this one.
    step(writeVideo(out.filePath(QStringLiteral("welcome-phone.mp4"))), QStringLiteral("welcome-phone.mp4"));
    return ok ? 0 : 1;
}
