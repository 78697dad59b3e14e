/*
 * Runs a dbus-daemon of its own for a test, from a configuration written into m_dir, and learns
 * the address from the daemon's output. start() must succeed before the address is of use; stop()
 * ends the daemon and is also called on destruction.
 */
#include "PrivateBus.h"

#include "WorkProgress.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/prctl.h>

#include <csignal>

PrivateBus::~PrivateBus()
{
    stop();
}

// Returns false without a daemon executable or a valid folder, and also if no address arrives.
bool PrivateBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_dir.isValid())
        return false;
    QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return false;
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>\n"
                                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>\n"
                                // The desktop session bus's own limits, far above the daemon's defaults.
                                "<limit name=\"max_incoming_bytes\">1000000000</limit>"
                                "<limit name=\"max_outgoing_bytes\">1000000000</limit>"
                                "<limit name=\"max_message_size\">1000000000</limit></busconfig>\n")
                     .arg(m_dir.path())
                     .toUtf8());
    // Closing flushes the file, so the daemon finds it complete when it starts.
    config.close();
    // A test that crashes skips its clean-up: the daemon goes with it.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_daemon.setStandardErrorFile(QProcess::nullDevice());
    // With --nofork the daemon stays the process that m_daemon controls, so stop() reaches it; the
    // 1 sends the address to standard output, which is read below.
    m_daemon.start(daemon,
                   {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
    // Ready once it prints its address; the limit only ends a hung start.
    if (!m_daemon.waitForStarted(WorkProgress::hungMs))
        return false;
    // Output may arrive in parts, so this waits for a whole line. If the daemon exits or the wait
    // times out, the loop ends and an empty address means failure.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(WorkProgress::hungMs)) {}
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

// Can be called repeatedly: with no daemon running it only clears the address.
void PrivateBus::stop()
{
    m_address.clear();
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // Asks first and kills after five seconds; the last wait collects the killed process and
    // returns at once if it has already ended.
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished();
}
