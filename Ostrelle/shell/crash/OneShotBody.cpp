/*
 * Hands out a byte array front to back, with m_read marking how far reading has come; it only
 * grows, and writing is refused.
 */
#include "OneShotBody.h"

#include <algorithm>
#include <cstring>
#include <utility>

OneShotBody::OneShotBody(QByteArray bytes, QObject *parent)
    : QIODevice(parent)
    , m_bytes(std::move(bytes))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    // The base class adds what it has buffered but not yet handed out, so atEnd() does not turn
    // true too early.
    return m_bytes.size() - m_read + QIODevice::bytesAvailable();
}

bool OneShotBody::atEnd() const
{
    return bytesAvailable() == 0;
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    const qint64 n = std::min(maxSize, qint64(m_bytes.size()) - m_read);
    if (n <= 0)
        return -1; // all of it was read
    std::memcpy(data, m_bytes.constData() + m_read, size_t(n));
    m_read += n;
    return n;
}

qint64 OneShotBody::writeData(const char *, qint64)
{
    return -1;
}
