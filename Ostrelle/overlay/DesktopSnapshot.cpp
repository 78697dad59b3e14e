/*
 * Answers screen queries from the probe, keeping the first answer while a Step is alive and
 * reading afresh outside one.
 */
#include "DesktopSnapshot.h"

#include "DockProbe.h"

DesktopSnapshot::DesktopSnapshot(const DesktopInfo &source, DockProbe &sampledBy)
    : m_source(source)
    , m_probe(sampledBy)
{
}

QList<DesktopInfo::Screen> DesktopSnapshot::screens() const
{
    if (m_depth == 0)
        return read();
    if (!m_screens)
        m_screens = read();
    return *m_screens;
}

QList<DesktopInfo::Screen> DesktopSnapshot::read() const
{
    return m_probe.screens();
}
