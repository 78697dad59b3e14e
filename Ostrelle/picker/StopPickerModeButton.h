#pragma once

#include "StopPickerMode.h"

#include <QAbstractButton>

#include <memory>

// The picker's "Combine" / "Done" text button: switches the shared mode
// between one platform and several on one board. 98 × 28 points with its
// trailing margin.
class StopPickerModeButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr QSize frame{84, 28};
    static constexpr int trailingMargin = 14;

    explicit StopPickerModeButton(std::shared_ptr<StopPickerMode> mode, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<StopPickerMode> m_mode;
};
