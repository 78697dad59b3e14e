#pragma once

#include <QWidget>

class LoopingVideo;

// The phone step's picture of the phone app: the looping video when its file
// plays, else the phone and watch pictures, each else a drawn symbol. Its
// bottom edge stands on the rail strip's bottom; it takes no pointer input.
class PhoneMedia : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { video, pictures };

    static constexpr QSize videoSize{240, 320};
    static constexpr int phoneWidth = 240;
    static constexpr int watchWidth = 200;
    static constexpr int phoneInset = 160;
    static constexpr int watchDrop = 34;

    explicit PhoneMedia(const QString &resourceFolder, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    // The video, when it plays.
    LoopingVideo *video() const { return m_video; }
    // Which pictures were found (false: the symbol stands in).
    bool hasPhonePicture() const { return m_phonePicture; }
    bool hasWatchPicture() const { return m_watchPicture; }

private:
    QWidget *cutout(const QString &resourceFolder, const QString &name, bool phone, int width, bool &found);

    Kind m_kind = Kind::pictures;
    LoopingVideo *m_video = nullptr;
    bool m_phonePicture = false;
    bool m_watchPicture = false;
};
