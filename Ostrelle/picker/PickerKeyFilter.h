#pragma once

#include "StopPickerModel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

// Catches Up, Down, Return and Enter for the picker anywhere in its window,
// also while the search field is being typed in: one application-wide event
// filter that acts only for its own window while that window is active,
// never with Ctrl, Alt or Meta held and never while an input method composes.
// A key the handler does not use goes on to its normal target, and so does
// Return while a button of the window has the focus: the button takes it.
class PickerKeyFilter : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(StopPickerModel::Key)>;

    // Watches the application's keys until destroyed.
    PickerKeyFilter(QWidget &inside, Handler handler, QObject *parent = nullptr);
    ~PickerKeyFilter() override;

    // The picker's key for a key event; none for every other key.
    static std::optional<StopPickerModel::Key> keyFor(const QKeyEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOurs(QObject *watched) const;

    QPointer<QWidget> m_inside;
    Handler m_handler;
    bool m_composing = false;
};
