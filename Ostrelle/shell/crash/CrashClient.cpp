#include "CrashClient.h"

#include "CrashHandler.h"
#include "ShellLog.h"
#include "UpdateFeed.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString crashSuffix = QStringLiteral(".crash");
const QString messageSuffix = QStringLiteral(".json");
const QString sessionsFile = QStringLiteral("sessions");
// The session count is a short decimal number; nothing more of the file is read.
constexpr qint64 sessionsFileRead = 32;

constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

bool pidAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

QString replaceWord(QString text, const QString &word, const QString &with)
{
    if (word.size() < 2)
        return text; // a one-letter name would scrub half the backtrace
    return text.replace(word, with, Qt::CaseSensitive);
}

int readCount(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(sessionsFileRead).trimmed().toInt() : 0;
}

// The file's content, or nothing when it is larger than `cap`: at most one
// byte over the cap is ever read, however large the file.
std::optional<QByteArray> readCapped(QFile &file, qint64 cap)
{
    QByteArray content = file.read(cap + 1);
    if (content.size() > cap)
        return std::nullopt;
    return content;
}

QJsonValue scrubValue(const QJsonValue &value, const QString &home, const QString &user, const QString &host)
{
    switch (value.type()) {
    case QJsonValue::String:
        return CrashClient::scrub(value.toString(), home, user, host);
    case QJsonValue::Array: {
        QJsonArray items;
        for (const QJsonValue &item : value.toArray())
            items.append(scrubValue(item, home, user, host));
        return items;
    }
    case QJsonValue::Object:
        return CrashClient::scrubReport(value.toObject(), home, user, host);
    default:
        return value;
    }
}

} // namespace

CrashClient::CrashClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

// The crash file stays open to the end of the process, when a crash is still
// possible; an empty one is removed by the next start.
CrashClient::~CrashClient() = default;

bool CrashClient::isAllowedEndpoint(const QUrl &url)
{
    return UpdateFeed::isAllowed(url);
}

QString CrashClient::releaseName(const QString &version, const QString &build)
{
    return QStringLiteral("velbo-quay-linux@") + (version.isEmpty() ? QStringLiteral("0") : version) + u'+'
        + (build.isEmpty() ? QStringLiteral("0") : build);
}

QString CrashClient::scrub(QString text, const QString &home, const QString &user, const QString &host)
{
    if (home.size() > 1)
        text.replace(QDir::cleanPath(home), QStringLiteral("~"));
    text = replaceWord(std::move(text), user, QStringLiteral("<user>"));
    return replaceWord(std::move(text), host, QStringLiteral("<host>"));
}

QJsonObject CrashClient::scrubReport(const QJsonObject &report, const QString &home, const QString &user,
                                     const QString &host)
{
    QJsonObject out;
    for (auto it = report.begin(); it != report.end(); ++it)
        out.insert(scrub(it.key(), home, user, host), scrubValue(it.value(), home, user, host));
    return out;
}

QJsonObject CrashClient::crashReport(const QByteArray &file)
{
    QJsonObject report{{QStringLiteral("kind"), QStringLiteral("crash")}};
    QJsonArray frames;
    bool inBacktrace = false;
    for (const QByteArray &rawLine : file.split('\n')) {
        const QString line = QString::fromUtf8(rawLine);
        if (inBacktrace) {
            if (line == QLatin1String("end"))
                break;
            if (!line.isEmpty())
                frames.append(line);
            continue;
        }
        if (line == QLatin1String("backtrace:")) {
            inBacktrace = true;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("signal"))
            report.insert(key, value.toInt());
        else if (key == QLatin1String("time"))
            report.insert(key, QDateTime::fromSecsSinceEpoch(value.toLongLong(), Qt::UTC).toString(Qt::ISODate));
        else if (key == QLatin1String("release"))
            report.insert(key, value);
    }
    report.insert(QStringLiteral("backtrace"), frames);
    return report;
}

void CrashClient::start()
{
    if (m_started)
        return;
    m_started = true;
    makeFolder();
    const QDir folder(m_options.folder);

    // This run's crash file, opened now: the handler may not open anything.
    m_crashFile = folder.filePath(QStringLiteral("%1-%2%3")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QUuid::createUuid().toString(QUuid::Id128), crashSuffix));
    m_crashFd = ::open(QFile::encodeName(m_crashFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const QByteArray header = "release=" + m_options.release.toUtf8() + '\n';
    if (m_crashFd < 0 || !CrashHandler::install(m_crashFd, header))
        qCWarning(lcCrash) << "crashes of this run go unreported";

    // One more session, sent with the next report.
    const int count = readCount(folder.filePath(sessionsFile));
    QSaveFile sessions(folder.filePath(sessionsFile));
    if (sessions.open(QIODevice::WriteOnly) && sessions.setPermissions(privateFile)) {
        sessions.write(QByteArray::number(count + 1));
        sessions.commit();
    }
    sendPending();
}

bool CrashClient::makeFolder() const
{
    const QFileInfo folder(m_options.folder);
    QDir().mkpath(folder.path());
    if (!folder.isDir() && !QDir().mkdir(m_options.folder, privateFolder))
        return false;
    // A queue made by an earlier version may still be open to others.
    return QFile::setPermissions(m_options.folder, privateFolder);
}

void CrashClient::drop(const QString &path, const char *what, qint64 cap)
{
    // Removed, so that the next start does not read it again.
    QFile::remove(path);
    qCWarning(lcCrash).nospace().noquote()
        << "dropped " << what << " over " << cap / 1024 << " KiB: " << QFileInfo(path).fileName();
}

int CrashClient::takeSessions()
{
    if (m_sessionsSent)
        return 0;
    m_sessionsSent = true;
    const QString path = QDir(m_options.folder).filePath(sessionsFile);
    const int count = readCount(path);
    QFile::remove(path);
    return count;
}

void CrashClient::sendPending()
{
    const QDir folder(m_options.folder);
    const QFileInfoList files = folder.entryInfoList(
        {QStringLiteral("*") + crashSuffix, QStringLiteral("*") + messageSuffix}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        if (file.absoluteFilePath() == QFileInfo(m_crashFile).absoluteFilePath())
            continue;
        if (file.fileName().endsWith(crashSuffix) && file.size() == 0) {
            // A run that ended cleanly, or one still running.
            if (!pidAlive(file.fileName().section(u'-', 0, 0).toLongLong()))
                QFile::remove(file.absoluteFilePath());
            continue;
        }
        if (file.size() > maximumReportSize) {
            drop(file.absoluteFilePath(), "a queued report", maximumReportSize);
            continue;
        }
        QFile f(file.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // It may have grown since it was listed.
        const std::optional<QByteArray> content = readCapped(f, maximumReportSize);
        f.close();
        if (!content) {
            drop(file.absoluteFilePath(), "a queued report", maximumReportSize);
            continue;
        }
        const QJsonObject report =
            file.fileName().endsWith(crashSuffix) ? crashReport(*content) : QJsonDocument::fromJson(*content).object();
        send(file.absoluteFilePath(), report);
    }
}

void CrashClient::send(const QString &path, QJsonObject report)
{
    if (!isAllowedEndpoint(m_options.endpoint))
        return;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    report.insert(QStringLiteral("sessions"), takeSessions());
    if (!report.contains(QStringLiteral("release")))
        report.insert(QStringLiteral("release"), m_options.release);
    // Scrubbing can lengthen a text ("ab" becomes "<user>"): the cap holds for what is sent.
    const QByteArray body = QJsonDocument(scrubReport(report, m_options.home, m_options.user, m_options.host))
                                .toJson(QJsonDocument::Compact);
    if (body.size() > maximumBodySize) {
        drop(path, "a report to send", maximumBodySize);
        return;
    }
    QNetworkRequest request(m_options.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Velbo-Key", m_options.key.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, body);
    ++m_inFlight;
    // Cancelled replies finish as failed: the report stays queued.
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(m_options.deadline);
    connect(reply, &QNetworkReply::finished, this, [this, reply, path] {
        reply->deleteLater();
        --m_inFlight;
        if (m_inFlight == 0)
            Q_EMIT idle();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Only what the server took goes; the rest waits for the next start.
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            QFile::remove(path);
        else
            qCInfo(lcCrash) << "a report waits for the next start";
    });
}

void CrashClient::captureMessage(const QString &message)
{
    makeFolder();
    const QString path =
        QDir(m_options.folder)
            .filePath(QStringLiteral("message-%1%2").arg(QUuid::createUuid().toString(QUuid::Id128), messageSuffix));
    const QJsonObject report{{QStringLiteral("kind"), QStringLiteral("message")},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("release"), m_options.release},
                             {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(privateFile)
        || file.write(QJsonDocument(report).toJson()) < 0 || !file.commit())
        return;
    send(path, report);
}

bool CrashClient::flush(std::chrono::milliseconds timeout)
{
    if (m_inFlight == 0)
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &CrashClient::idle, &loop, &QEventLoop::quit);
    deadline.start(timeout);
    loop.exec();
    return m_inFlight == 0;
}
