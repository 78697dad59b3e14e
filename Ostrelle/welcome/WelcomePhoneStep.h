#pragma once

#include "Clock.h"

#include <QUrl>
#include <QWidget>

#include <memory>
#include <vector>

class PhoneMedia;
class QLabel;
class QRCodeView;
class StyledText;
class VelboButtonStyle;

// Step 2 of the onboarding: the phone and watch apps, with the video or
// pictures standing on the rail and a column with the QR code of the
// phone-app page, its link and a Share button. Linux has no share sheet:
// Share copies the message and the link and says so briefly.
class WelcomePhoneStep : public QWidget
{
    Q_OBJECT

public:
    // How far the media reaches below the page area: its bottom inset and the rail strip.
    static constexpr double mediaOverhang = 104.948;
    static constexpr int qrSide = 112;

    // `clock` times the copied-link note; it outlives the step.
    WelcomePhoneStep(const QString &resourceFolder, Clock &clock, QWidget *parent = nullptr);

    // The page reaches beyond the page area: down over the rail strip and to
    // the right for the QR column. The area in this widget's coordinates.
    void setPageArea(const QRect &area);

    // The page address without its scheme ("velbo.app/app").
    static QString address(const QUrl &url);
    // What Share puts on the clipboard: the message, a space and the link.
    static QString sharedText(const QUrl &url);

    static QString title();
    static QString sentence();

    PhoneMedia &media() const { return *m_media; }
    QRCodeView &code() const { return *m_code; }
    // The page address, opening the page.
    QLabel &link() const { return *m_link; }
    VelboButtonStyle &shareButton() const { return *m_share; }
    // The brief confirmation after Share.
    QLabel &shareNote() const { return *m_note; }
    StyledText &heading() const { return *m_title; }
    StyledText &leadText() const { return *m_lead; }
    QWidget &qrColumn() const { return *m_qrColumn; }

    // Shares the page: the clipboard takes the message and the link.
    void share();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut();

    QRect m_area;
    PhoneMedia *m_media;
    StyledText *m_title;
    StyledText *m_lead;
    QWidget *m_qrColumn;
    QRCodeView *m_code;
    QLabel *m_link;
    VelboButtonStyle *m_share;
    QLabel *m_note;
    Clock &m_clock;
    // The note's hiding, one per Share.
    std::vector<std::unique_ptr<Clock::Timer>> m_noteHides;
};
