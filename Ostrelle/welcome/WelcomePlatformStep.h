#pragma once

#include "BoardContent.h"
#include "StopPickerModel.h"
#include "StopSearchResult.h"

#include <QWidget>

#include <functional>
#include <optional>

class BoardPreview;
class Clock;
class StopPickerView;

// Step 1 of the onboarding: the stop picker (one platform, no mode button)
// beside a live preview of the board that will stand on the dock.
class WelcomePlatformStep : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        QList<StopSearchResult> history;
        std::function<BoardContent()> board;
        std::optional<QString> pickedID; // picked earlier in this showing
        std::function<void(const StopSearchResult &)> onPick;
    };

    WelcomePlatformStep(Inputs inputs, Clock &clock, StopPickerModel::Services pickerServices,
                        QWidget *parent = nullptr);

    StopPickerView &picker() const { return *m_picker; }
    BoardPreview &preview() const { return *m_preview; }

    static QString title();
    static QString hint();

    // The picker's height on a page of the usual height, and the least it
    // gives up to a shorter page (its list scrolls).
    static constexpr QSize pickerSize{368, 330};
    static constexpr int pickerLeast = 240;

Q_SIGNALS:
    void picked(const QString &id);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_heading;
    QWidget *m_frame;
    StopPickerView *m_picker;
    BoardPreview *m_preview;
};
