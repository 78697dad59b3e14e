#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

// "Hide Velbo": every window of the application goes out of sight, the board
// included (the tray icon stays), and comes back on the next activation (the launcher, the tray, a
// second launch). Only the windows that were showing come back. Main thread
// only.
class AppHider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    bool isHidden() const { return m_hidden; }
    void hide();
    void unhide();

Q_SIGNALS:
    void hiddenChanged(bool hidden);

private:
    bool m_hidden = false;
    QList<QPointer<QWidget>> m_shown;
};
