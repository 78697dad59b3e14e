/*
 * Grabs and releases a global key on demand and turns its presses into queued calls of handler;
 * m_registered records whether the grab currently holds.
 */
#include "ReadHotKey.h"

#include "GlobalHotKey.h"

#include <QPointer>
#include <QTimer>

ReadHotKey::ReadHotKey(std::unique_ptr<GlobalHotKey> key, QObject *parent)
    : QObject(parent)
    , m_key(std::move(key))
{
}

ReadHotKey::~ReadHotKey()
{
    setEnabled(false);
}

QString ReadHotKey::shownKeys() const
{
    return m_registered ? QString::fromLatin1(GlobalHotKey::keysName) : QString();
}

void ReadHotKey::setEnabled(bool on)
{
    if (!on) {
        if (m_registered)
            m_key->ungrab();
        m_registered = false;
        return;
    }
    if (m_registered)
        return;
    // The callback is set once, before the first grab, and kept for later rounds. It looks up
    // handler at call time, so handler may be set or replaced afterwards.
    if (!m_installedHandler) {
        m_installedHandler = true;
        const QPointer<ReadHotKey> self(this);
        m_key->setOnPress([self] {
            // Taken at once; the reading follows as a job of its own.
            QTimer::singleShot(0, self.data(), [self] {
                if (self && self->handler)
                    self->handler();
            });
        });
    }
    m_registered = m_key->grab();
}
