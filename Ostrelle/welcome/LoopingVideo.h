#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

class LoopDecoder;
class QPainter;

// A muted video that starts again at its end, painted frame by frame on the
// widget's own timer. Nothing is decoded or painted while it is hidden.
class LoopingVideo : public QWidget
{
    Q_OBJECT

public:
    // Decodes at `pixels`, the size the widget is painted at on a display of
    // two pixels per point.
    LoopingVideo(const QString &file, QSize pixels, QWidget *parent = nullptr);
    ~LoopingVideo() override;

    // False when the file is missing or its frames cannot be decoded.
    bool isPlayable() const;
    bool isPlaying() const { return m_timer.isActive(); }
    // Rounds the corners, cut out in the window's ground colour (antialiased,
    // which a widget mask is not).
    void setCornerRadius(double radius) { m_cornerRadius = radius; }
    // Frames shown so far.
    int framesShown() const { return m_framesShown; }
    const LoopDecoder &decoder() const { return *m_decoder; }

    // Shows the next frame (what the timer does).
    void advance();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paintFrame(QPainter &painter);

    std::unique_ptr<LoopDecoder> m_decoder;
    QImage m_frame;
    QTimer m_timer;
    int m_framesShown = 0;
    double m_cornerRadius = 0;
};
