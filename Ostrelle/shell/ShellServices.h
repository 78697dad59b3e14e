#pragma once

#include "Relauncher.h"

#include <QObject>

#include <memory>

class Clock;
class MoveOffer;
class QNetworkAccessManager;
class ReadHotKey;
class ScreenReaderStatus;
class Updates;
class VelboTouchBar;

// The shell's stand-ins for desktop services, kept by the application
// delegate for the whole run: the touch bar model, the read-aloud hot key,
// the process's one screen-reader watch (which arms the key and lets the
// board speak), the update wrapper and the move offer.
class ShellServices : public QObject
{
    Q_OBJECT

public:
    // `relauncher` starts the updated copy; `clock` times the updates (the
    // system clock when null; not owned).
    explicit ShellServices(Relauncher relauncher, Clock *clock = nullptr, QObject *parent = nullptr);
    ~ShellServices() override;

    VelboTouchBar &touchBar() { return *m_touchBar; }
    Updates &updates() { return *m_updates; }

    // Made when first asked for.
    ReadHotKey &hotKey();
    ScreenReaderStatus &screenReader();
    void setMoveOffer(std::unique_ptr<MoveOffer> offer);

private:
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<VelboTouchBar> m_touchBar;
    std::unique_ptr<Updates> m_updates;
    std::unique_ptr<ReadHotKey> m_hotKey;
    std::unique_ptr<ScreenReaderStatus> m_screenReader;
    std::unique_ptr<MoveOffer> m_moveOffer;
};
