#pragma once

#include "BoardContent.h"
#include "Clock.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The onboarding's live picture of the departure board. It asks for the
// board's content once a second and draws the board anew only when that
// content changed.
class BoardPreview : public QWidget
{
    Q_OBJECT

public:
    static constexpr double renderScale = 2.32;
    static constexpr QSizeF shownSize{290, 147.0416};

    BoardPreview(std::function<BoardContent()> board, Clock &clock, QWidget *parent = nullptr);
    ~BoardPreview() override;

    // Asks for the content now; true when the picture was drawn anew.
    bool refresh();
    const QImage &picture() const { return m_picture; }
    int renders() const { return m_renders; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<BoardContent()> m_board;
    std::optional<BoardContent> m_content;
    QImage m_picture;
    int m_renders = 0;
    std::unique_ptr<Clock::Timer> m_timer;
};
