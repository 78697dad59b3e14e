#pragma once

#include "ScreenReaderStatus.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The desktop's accessibility status, from the AT-SPI bus launcher on the
// session bus: its ScreenReaderEnabled property, asked for at start and
// whenever the launcher (re)appears, then followed through its change signal.
// Every call is asynchronous, so a launcher that is slow to start cannot stall
// the main thread. Main thread only.
class AtspiScreenReaderStatus final : public ScreenReaderStatus
{
    Q_OBJECT

public:
    static const QString service;   // "org.a11y.Bus"
    static const QString path;      // "/org/a11y/bus"
    static const QString interface; // "org.a11y.Status"
    static const QString property;  // "ScreenReaderEnabled"

    explicit AtspiScreenReaderStatus(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    bool isRunning() const override { return m_running; }

private Q_SLOTS:
    void propertiesChanged(const QString &changedInterface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void query();
    void setRunning(bool running);

    QDBusConnection m_bus;
    bool m_running = false;
    // Raised by every reported change, so that an answer to an earlier question
    // cannot overwrite a newer change.
    quint64 m_reports = 0;
};
