#pragma once

#include "StopPickerModel.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class VelboButtonStyle;

// The picker's status area: the Near You / History switch or the Near You
// title, and one line under it (a text, the location prompt or a retry row),
// drawn from the model's status value.
class PickerStatusArea : public QWidget
{
    Q_OBJECT

public:
    explicit PickerStatusArea(StopPickerModel &model, QWidget *parent = nullptr);

    // Draws the model's status as it is now.
    void refresh();

    QLabel &line() const { return *m_line; }

private:
    StopPickerModel &m_model;
    QWidget *m_header;
    QAbstractButton *m_nearbyChip;
    QAbstractButton *m_historyChip;
    QLabel *m_title;
    QWidget *m_body;
    QLabel *m_line;
    VelboButtonStyle *m_retry;
    VelboButtonStyle *m_useLocation;
    PickerStatus::Body m_retryFor = PickerStatus::Body::none;
    std::optional<PickerStatus> m_drawn;
};
