#include "CrashClient.h"

#include "CrashHandler.h"
#include "SafeFile.h"
#include "ShellLog.h"
#include "UpdateFeed.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString crashSuffix = QStringLiteral(".crash");
const QString messageSuffix = QStringLiteral(".json");
const QString sessionsFile = QStringLiteral("sessions");
// The session count is a short decimal number; nothing more of the file is read.
constexpr qint64 sessionsFileRead = 32;

constexpr QFile::Permissions privateFile = QFile::ReadOwner | QFile::WriteOwner;

bool pidAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// The home folder, the user name and the host name, each with what stands
// in its place. Names are typed in any case ("Eva", "EVAS-LAPTOP"); a name in
// a path is the same person whatever its case. One pass, the longest word
// first: user "eva" must not take the start of "Evas-Laptop" before the host
// does, nor is a word looked for inside what replaced another.
class Scrubber
{
public:
    Scrubber(const QString &home, const QString &user, const QString &host)
    {
        if (home.size() > 1)
            m_words.append({QDir::cleanPath(home), QStringLiteral("~")});
        // A one-letter name would scrub half the backtrace.
        if (user.size() > 1)
            m_words.append({user, QStringLiteral("<user>")});
        if (host.size() > 1)
            m_words.append({host, QStringLiteral("<host>")});
        std::stable_sort(m_words.begin(), m_words.end(),
                         [](const Word &a, const Word &b) { return a.text.size() > b.text.size(); });
        QStringList alternatives;
        for (const Word &word : std::as_const(m_words))
            alternatives << u'(' + QRegularExpression::escape(word.text) + u')';
        m_pattern = QRegularExpression(alternatives.join(u'|'), QRegularExpression::CaseInsensitiveOption);
    }

    QString operator()(const QString &text) const
    {
        if (m_words.isEmpty())
            return text;
        QString out;
        qsizetype from = 0;
        for (QRegularExpressionMatchIterator it = m_pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += QStringView(text).mid(from, match.capturedStart() - from);
            for (int i = 0; i < m_words.size(); ++i) {
                if (match.hasCaptured(i + 1)) {
                    out += m_words[i].with;
                    break;
                }
            }
            from = match.capturedEnd();
        }
        if (from == 0)
            return text;
        out += QStringView(text).mid(from);
        return out;
    }

private:
    struct Word
    {
        QString text;
        QString with;
    };
    QList<Word> m_words;
    QRegularExpression m_pattern;
};

// A file of the queue as read: its bytes, or why not.
struct QueuedFile
{
    std::optional<QByteArray> bytes;
    bool tooLarge = false;
};

// Reads a regular file of at most `cap` bytes, never following a link nor
// waiting for a FIFO's writer: what stands in the queue is checked on the
// open descriptor, and at most one byte over the cap is read.
QueuedFile readQueued(const QString &path, qint64 cap)
{
    QueuedFile result;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return result;
    struct stat st
    {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return result;
    }
    QByteArray bytes(qsizetype(std::min<qint64>(st.st_size, cap) + 1), '\0');
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
    // It may have grown since it was looked at.
    if (done > cap) {
        result.tooLarge = true;
        return result;
    }
    bytes.resize(done);
    result.bytes = std::move(bytes);
    return result;
}

int readCount(const QString &path)
{
    const QueuedFile file = readQueued(path, sessionsFileRead);
    return file.bytes ? file.bytes->trimmed().toInt() : 0;
}

// One report found in the queue, by lstat() alone.
struct Listed
{
    QString path;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
};

QJsonObject scrubObject(const QJsonObject &object, const Scrubber &scrub);

QJsonValue scrubValue(const QJsonValue &value, const Scrubber &scrub)
{
    switch (value.type()) {
    case QJsonValue::String:
        return scrub(value.toString());
    case QJsonValue::Array: {
        QJsonArray items;
        for (const QJsonValue &item : value.toArray())
            items.append(scrubValue(item, scrub));
        return items;
    }
    case QJsonValue::Object:
        return scrubObject(value.toObject(), scrub);
    default:
        return value;
    }
}

QJsonObject scrubObject(const QJsonObject &object, const Scrubber &scrub)
{
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(scrub(it.key()), scrubValue(it.value(), scrub));
    return out;
}

// Why the queue folder cannot be used, none when it can; made when absent.
// Only a folder of this user's own, reached by no link, is the queue: a link
// to another folder would have that one closed to others, its oldest files
// deleted and some of them sent. One of an earlier version, still open to
// others, is closed.
std::optional<QString> openQueue(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).path());
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot be made: ") + QString::fromLocal8Bit(std::strerror(errno));
    // Looked at through the descriptor: what is checked is what is changed.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (const std::optional<QString> what = SafeFile::otherThanFile(path))
            return QStringLiteral("is ") + *what;
        if (error == ENOTDIR)
            return QStringLiteral("is a file");
        return QStringLiteral("cannot be opened: ") + QString::fromLocal8Bit(std::strerror(error));
    }
    std::optional<QString> problem;
    struct stat st
    {};
    if (::fstat(fd, &st) != 0)
        problem = QStringLiteral("cannot be looked at: ") + QString::fromLocal8Bit(std::strerror(errno));
    else if (st.st_uid != ::geteuid())
        problem = QStringLiteral("belongs to another user (uid %1)").arg(st.st_uid);
    else if ((st.st_mode & 07777) != 0700)
        ::fchmod(fd, 0700);
    ::close(fd);
    return problem;
}

} // namespace

// What one look at the queue found and did.
struct CrashClient::Stock
{
    QStringList toSend; // this start's share: the oldest kept, oldest first
    int tooLarge = 0;
    int beyondBound = 0;
    int notFiles = 0;
};

// Lists the queue by lstat() alone, drops what is no report, too large or
// beyond the queue's bound (the oldest first), and picks this start's share.
// Files only: it runs on a thread of its own, as deleting thousands of files
// can take a minute on a busy disk; asked to stop, it leaves the rest to the
// next start.
CrashClient::Stock CrashClient::takeStock(const QString &folder, const QString &ownCrashFile, std::stop_token stop)
{
    Stock stock;
    QList<Listed> reports;
    QDirIterator names(folder, {QStringLiteral("*") + crashSuffix, QStringLiteral("*") + messageSuffix},
                       QDir::Files | QDir::System);
    const auto remove = [&stop](const QString &path) { return !stop.stop_requested() && QFile::remove(path); };
    while (names.hasNext() && !stop.stop_requested()) {
        const QString path = names.next();
        const QString name = names.fileName();
        struct stat st
        {};
        if (name == ownCrashFile || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            // No report of ours: a link, a FIFO or a socket is only a name here.
            stock.notFiles += remove(path);
            continue;
        }
        if (name.endsWith(crashSuffix) && st.st_size == 0) {
            // A run that ended cleanly, or one still running.
            if (!pidAlive(name.section(u'-', 0, 0).toLongLong()))
                remove(path);
            continue;
        }
        if (st.st_size > maximumReportSize) {
            stock.tooLarge += remove(path);
            continue;
        }
        reports.append({path, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec});
    }

    // Newest first; the queue keeps what fits its bound, the oldest go.
    std::sort(reports.begin(), reports.end(), [](const Listed &a, const Listed &b) {
        return a.modified != b.modified ? a.modified > b.modified : a.path > b.path;
    });
    qsizetype kept = 0;
    qint64 bytes = 0;
    while (kept < reports.size() && kept < maximumQueuedReports && bytes + reports[kept].size <= maximumQueuedBytes)
        bytes += reports[kept++].size;
    for (qsizetype i = kept; i < reports.size(); ++i)
        stock.beyondBound += remove(reports[i].path);
    for (qsizetype i = kept - 1; i >= 0 && stock.toSend.size() < maximumSentPerStart; --i)
        stock.toSend << reports[i].path;
    return stock;
}

// One line for all that one look at the queue dropped.
void CrashClient::tellDropped(const Stock &stock)
{
    const int dropped = stock.tooLarge + stock.beyondBound + stock.notFiles;
    if (dropped == 0)
        return;
    QStringList why;
    if (stock.tooLarge > 0)
        why << QStringLiteral("%1 over %2 KiB").arg(stock.tooLarge).arg(maximumReportSize / 1024);
    if (stock.beyondBound > 0)
        why << QStringLiteral("%1 oldest beyond the queue's %2 reports or %3 KiB")
                   .arg(stock.beyondBound)
                   .arg(maximumQueuedReports)
                   .arg(maximumQueuedBytes / 1024);
    if (stock.notFiles > 0)
        why << QStringLiteral("%1 not files").arg(stock.notFiles);
    qCWarning(lcCrash).noquote() << QStringLiteral("dropped %1 queued report%2: %3")
                                        .arg(dropped)
                                        .arg(dropped == 1 ? "" : "s", why.join(QStringLiteral(", ")));
}

CrashClient::CrashClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
{
}

// The crash file stays open to the end of the process, when a crash is still
// possible; an empty one is removed by the next start. A look at the queue
// still going is stopped (m_stockTaker).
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
    return Scrubber(home, user, host)(text);
}

QJsonObject CrashClient::scrubReport(const QJsonObject &report, const QString &home, const QString &user,
                                     const QString &host)
{
    return scrubObject(report, Scrubber(home, user, host));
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
    if (!queueIsUsable())
        return;
    const QDir folder(m_options.folder);

    // This run's crash file, opened now: the handler may not open anything.
    m_crashFile = folder.filePath(QStringLiteral("%1-%2%3")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QUuid::createUuid().toString(QUuid::Id128), crashSuffix));
    m_crashFd = ::open(QFile::encodeName(m_crashFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const QByteArray header = "release=" + m_options.release.toUtf8() + '\n';
    if (m_crashFd < 0 || !CrashHandler::install(m_crashFd, header))
        qCWarning(lcCrash) << "crashes of this run go unreported";

    // One more session, sent with the next report. Only a file of ours is
    // replaced: a link would have its target replaced.
    const QString sessions = folder.filePath(sessionsFile);
    if (const std::optional<QString> what = SafeFile::otherThanFile(sessions)) {
        qCWarning(lcCrash).noquote() << "session count" << SafeFile::shown(sessions) << "is" << *what
                                     << "- not a file: this run is not counted";
    } else {
        QString reason;
        SafeFile::replace(sessions, QByteArray::number(readCount(sessions) + 1), privateFile, &reason);
    }
    // The queue waits until the event loop runs: however large it has grown,
    // the program's first frame does not wait for it.
    m_turn = Turn::waiting;
    m_turnTimer = m_clock.singleShot(std::chrono::milliseconds(0), [this] { lookAtQueue(); });
}

void CrashClient::lookAtQueue()
{
    m_turnTimer.reset();
    // On a thread of its own: the main thread goes on drawing meanwhile, and
    // the end of the process asks it to stop rather than waiting for it.
    m_stockTaker = std::jthread([folder = m_options.folder, ownCrashFile = QFileInfo(m_crashFile).fileName(),
                                 self = QPointer<CrashClient>(this)](std::stop_token stop) {
        const Stock stock = takeStock(folder, ownCrashFile, stop);
        if (stop.stop_requested())
            return;
        // Handed to the main thread, where `self` is looked at.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            QMetaObject::invokeMethod(
                app,
                [stock, self] {
                    if (self)
                        self->stockTaken(stock);
                },
                Qt::QueuedConnection);
        }
    });
}

void CrashClient::stockTaken(const Stock &stock)
{
    tellDropped(stock);
    m_toSend.clear();
    // A message of this run's own, written meanwhile, is already on its way.
    for (const QString &path : stock.toSend) {
        if (!m_ownMessages.contains(QFileInfo(path).fileName()))
            m_toSend << path;
    }
    sendNext();
}

bool CrashClient::queueIsUsable()
{
    if (m_queueRefused)
        return false;
    const std::optional<QString> problem = openQueue(m_options.folder);
    if (!problem)
        return true;
    m_queueRefused = true;
    qCWarning(lcCrash).noquote() << "crash reports off: the queue" << SafeFile::shown(m_options.folder) << *problem;
    return false;
}

void CrashClient::drop(const QString &path, const char *what, qint64 cap)
{
    // Removed, so that the next start does not read it again.
    QFile::remove(path);
    qCWarning(lcCrash).nospace().noquote()
        << "dropped " << what << " over " << cap / 1024 << " KiB: " << SafeFile::shown(QFileInfo(path).fileName());
}

void CrashClient::sendNext()
{
    m_turn = Turn::sending;
    while (!m_toSend.isEmpty()) {
        const QString path = m_toSend.takeFirst();
        if (!isAllowedEndpoint(m_options.endpoint))
            break;
        const QueuedFile file = readQueued(path, maximumReportSize);
        if (file.tooLarge) {
            drop(path, "a queued report", maximumReportSize);
            continue;
        }
        if (!file.bytes)
            continue; // gone, or no longer a file: the next start looks again
        ++m_reportsRead;
        const QJsonObject report =
            path.endsWith(crashSuffix) ? crashReport(*file.bytes) : QJsonDocument::fromJson(*file.bytes).object();
        if (send(path, report, true))
            return; // the next one when this one is done
    }
    m_toSend.clear();
    m_turn = Turn::none;
    if (!isBusy())
        becameIdle();
}

void CrashClient::becameIdle()
{
    // One line for all that did not go, however many tried.
    if (m_waiting > 0)
        qCInfo(lcCrash).noquote() << QStringLiteral("%1 report%2 for the next start")
                                         .arg(m_waiting)
                                         .arg(m_waiting == 1 ? " waits" : "s wait");
    m_waiting = 0;
    Q_EMIT idle();
}

bool CrashClient::send(const QString &path, QJsonObject report, bool queued)
{
    if (!isAllowedEndpoint(m_options.endpoint))
        return false;
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // The session count rides on one report at a time.
    const bool carriesSessions = !m_sessionsSent && !m_sessionsInFlight;
    m_sessionsInFlight = m_sessionsInFlight || carriesSessions;
    report.insert(QStringLiteral("sessions"),
                  carriesSessions ? readCount(QDir(m_options.folder).filePath(sessionsFile)) : 0);
    if (!report.contains(QStringLiteral("release")))
        report.insert(QStringLiteral("release"), m_options.release);
    // Scrubbing can lengthen a text ("ab" becomes "<user>"): the cap holds for what is sent.
    const QByteArray body = QJsonDocument(scrubReport(report, m_options.home, m_options.user, m_options.host))
                                .toJson(QJsonDocument::Compact);
    if (body.size() > maximumBodySize) {
        if (carriesSessions)
            m_sessionsInFlight = false;
        drop(path, "a report to send", maximumBodySize);
        return false;
    }
    QNetworkRequest request(m_options.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Velbo-Key", m_options.key.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, body);
    ++m_inFlight;
    // Cancelled replies finish as failed: the report stays queued.
    m_deadlines[reply] = m_clock.singleShot(m_options.deadline, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, path, queued, carriesSessions] { finished(reply, path, queued, carriesSessions); });
    return true;
}

void CrashClient::finished(QNetworkReply *reply, const QString &path, bool queued, bool carriesSessions)
{
    m_deadlines.erase(reply);
    reply->deleteLater();
    --m_inFlight;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only what the server took goes; the rest waits for the next start.
    const bool taken = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    if (taken)
        QFile::remove(path);
    else
        ++m_waiting;
    if (carriesSessions) {
        m_sessionsInFlight = false;
        // Counted from here on afresh; a report that did not go leaves the
        // count for the next one.
        if (taken) {
            m_sessionsSent = true;
            QFile::remove(QDir(m_options.folder).filePath(sessionsFile));
        }
    }
    if (queued && m_turn == Turn::sending) {
        sendNext();
        return;
    }
    if (!isBusy())
        becameIdle();
}

void CrashClient::captureMessage(const QString &message)
{
    if (!queueIsUsable())
        return;
    const QString path =
        QDir(m_options.folder)
            .filePath(QStringLiteral("message-%1%2").arg(QUuid::createUuid().toString(QUuid::Id128), messageSuffix));
    const QJsonObject report{{QStringLiteral("kind"), QStringLiteral("message")},
                             {QStringLiteral("message"), message},
                             {QStringLiteral("release"), m_options.release},
                             {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QString reason;
    if (!SafeFile::replace(path, QJsonDocument(report).toJson(), privateFile, &reason))
        return;
    m_ownMessages.insert(QFileInfo(path).fileName());
    send(path, report, false);
}

bool CrashClient::flush(std::chrono::milliseconds timeout)
{
    if (!isBusy())
        return true;
    QEventLoop loop;
    connect(this, &CrashClient::idle, &loop, &QEventLoop::quit);
    const std::unique_ptr<Clock::Timer> deadline = m_clock.singleShot(timeout, [&loop] { loop.quit(); });
    loop.exec();
    return !isBusy();
}
