#include "CrashClient.h"

#include "CrashHandler.h"
#include "OneShotBody.h"
#include "SafeFile.h"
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
#include <QPointer>
#include <QHash>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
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

// Paths go to the system byte for byte (SafeFile::encodeName): a queue below
// a home whose name is no UTF-8 is that folder, not one beside it.
bool removeFile(const QString &path)
{
    return ::unlink(SafeFile::encodeName(path).constData()) == 0;
}

bool pidAlive(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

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
    const int fd = ::open(SafeFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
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

// Why the queue folder cannot be used, none when it can; made when absent.
// Only a folder of this user's own, reached by no link below `root`, is the
// queue: a link to another folder would have that one closed to others, its
// oldest files deleted and some of them sent. Each folder on the way is
// opened by its name in the one before, never following a link. One of an
// earlier version, still open to others, is closed.
std::optional<QString> openQueue(const QString &root, const QString &path)
{
    const QString parent = QFileInfo(path).path();
    const QString base = QDir::cleanPath(root.isEmpty() ? parent : root);
    const QString below = QDir(base).relativeFilePath(path);
    QStringList steps = below.split(u'/', Qt::SkipEmptyParts);
    if (steps.isEmpty() || steps.contains(QStringLiteral("..")))
        steps = {QFileInfo(path).fileName()}; // not below the root: the queue's own name alone
    const QString start = steps.size() == 1 ? parent : base;
    // The root itself may be reached through a link (a home that is one).
    std::error_code ignored;
    std::filesystem::create_directories(SafeFile::encodeName(start).toStdString(), ignored);
    int fd = ::open(SafeFile::encodeName(start).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("cannot be opened: ") + QString::fromLocal8Bit(std::strerror(errno));
    QString reached = start;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        const QByteArray name = SafeFile::encodeName(steps[i]);
        reached += u'/' + steps[i];
        if (::mkdirat(fd, name.constData(), last ? 0700 : 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(fd);
            return QStringLiteral("cannot be made: ") + QString::fromLocal8Bit(std::strerror(error));
        }
        // Looked at through the descriptor: what is checked is what is changed.
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(fd);
        fd = next;
        if (fd >= 0)
            continue;
        QString problem;
        if (const std::optional<QString> what = SafeFile::otherThanFile(reached))
            problem = QStringLiteral("is ") + *what;
        else if (error == ENOTDIR)
            problem = QStringLiteral("is a file");
        else
            return QStringLiteral("cannot be opened: ") + QString::fromLocal8Bit(std::strerror(error));
        if (last)
            return problem;
        return QStringLiteral("is reached through %1, which %2").arg(SafeFile::shown(reached), problem);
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

// A report's in-flight name: its own, marked with the process that posts it.
const QString postedMark = QStringLiteral(".posted-");

// Renames a regular file of the queue to its in-flight name, which is what
// makes it this process's to send; none when it is gone, no regular file, or
// taken by another process meanwhile.
std::optional<QString> claim(const QString &path)
{
    struct stat st
    {};
    if (::lstat(SafeFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const QString posted = path + postedMark + QString::number(QCoreApplication::applicationPid());
    if (::rename(SafeFile::encodeName(path).constData(), SafeFile::encodeName(posted).constData()) != 0)
        return std::nullopt;
    return posted;
}

// What the queue remembers of a report's earlier tries, one line each in
// the attempts file: refusals, when it was last tried (a number that grows
// with every try: tries come faster than a clock's ticks) and its name.
const QString attemptsFile = QStringLiteral("attempts");
constexpr qint64 attemptsFileRead = 64 * 1024;

struct Attempts
{
    int refusals = 0;
    qint64 lastTried = 0; // never tried: first in line
};

QHash<QString, Attempts> readAttempts(const QString &folder)
{
    QHash<QString, Attempts> attempts;
    const QueuedFile file = readQueued(QDir(folder).filePath(attemptsFile), attemptsFileRead);
    if (!file.bytes)
        return attempts;
    for (const QByteArray &line : file.bytes->split('\n')) {
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = line.indexOf(' ', first + 1);
        if (first <= 0 || second <= first + 1 || second + 1 >= line.size())
            continue;
        attempts.insert(SafeFile::decodeName(line.mid(second + 1)),
                        {line.left(first).toInt(), line.mid(first + 1, second - first - 1).toLongLong()});
    }
    return attempts;
}

// Written without the reports that are gone.
void writeAttempts(const QString &folder, const QHash<QString, Attempts> &attempts)
{
    const QString path = QDir(folder).filePath(attemptsFile);
    if (SafeFile::otherThanFile(path))
        return; // no file of ours: the order goes unremembered
    QByteArray text;
    for (auto it = attempts.begin(); it != attempts.end(); ++it) {
        struct stat st
        {};
        if (::lstat(SafeFile::encodeName(QDir(folder).filePath(it.key())).constData(), &st) == 0)
            text += QByteArray::number(it->refusals) + ' ' + QByteArray::number(it->lastTried) + ' '
                + SafeFile::encodeName(it.key()) + '\n';
    }
    QString reason;
    SafeFile::replace(path, text, privateFile, &reason);
}

// Errors that come before anything was sent: the report surely did not
// arrive.
bool neverConnected(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

// A 4xx answer says the report itself is refused and would be again; 408
// and 429, like the 5xx answers, ask for later.
bool isRefusal(int status)
{
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

} // namespace

// What one look at the queue found and did.
struct CrashClient::Stock
{
    QStringList toSend; // this start's share: the least recently tried, then the oldest
    int tooLarge = 0;
    int beyondBound = 0;
    int notFiles = 0;
    int unanswered = 0;
};

// Lists the queue by lstat() alone, drops what is no report, too large,
// beyond the queue's bound (the oldest first) or was posted by a run that
// ended before its answer came, and picks this start's share. Files only: it
// runs on a thread of its own, as deleting thousands of files can take a
// minute on a busy disk; asked to stop, it leaves the rest to the next start.
CrashClient::Stock CrashClient::takeStock(const QString &folder, const QString &ownCrashFile, std::stop_token stop)
{
    Stock stock;
    QList<Listed> reports;
    const auto remove = [&stop](const QString &path) { return !stop.stop_requested() && removeFile(path); };
    std::error_code ec;
    for (std::filesystem::directory_iterator names(SafeFile::encodeName(folder).toStdString(), ec), end;
         !ec && names != end && !stop.stop_requested(); names.increment(ec)) {
        const QString name = SafeFile::decodeName(QByteArray::fromStdString(names->path().filename().string()));
        std::error_code kind;
        if ((!name.endsWith(crashSuffix) && !name.endsWith(messageSuffix) && !name.contains(postedMark))
            || names->is_directory(kind))
            continue;
        const QString path = folder + u'/' + name;
        struct stat st
        {};
        if (name == ownCrashFile || ::lstat(SafeFile::encodeName(path).constData(), &st) != 0)
            continue;
        if (!S_ISREG(st.st_mode)) {
            // No report of ours: a link, a FIFO or a socket is only a name here.
            stock.notFiles += remove(path);
            continue;
        }
        if (const qsizetype mark = name.lastIndexOf(postedMark); mark > 0) {
            // Posted by a run that ended before the answer came: the server
            // may have it, so it is never sent again.
            if (!pidAlive(name.mid(mark + postedMark.size()).toLongLong()) && remove(path)
                && !name.startsWith(sessionsFile + u'.'))
                ++stock.unanswered;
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
    reports.resize(kept);

    // A report the server turned away goes behind those not tried since:
    // none holds the others back.
    const QHash<QString, Attempts> attempts = readAttempts(folder);
    const auto lastTried = [&attempts](const Listed &report) {
        return attempts.value(QFileInfo(report.path).fileName()).lastTried;
    };
    std::stable_sort(reports.begin(), reports.end(), [&lastTried](const Listed &a, const Listed &b) {
        const qint64 ta = lastTried(a), tb = lastTried(b);
        if (ta != tb)
            return ta < tb;
        return a.modified != b.modified ? a.modified < b.modified : a.path < b.path;
    });
    for (qsizetype i = 0; i < reports.size() && stock.toSend.size() < maximumSentPerStart; ++i)
        stock.toSend << reports[i].path;
    return stock;
}

// One line for all that one look at the queue dropped.
void CrashClient::tellDropped(const Stock &stock)
{
    const int dropped = stock.tooLarge + stock.beyondBound + stock.notFiles + stock.unanswered;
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
    if (stock.unanswered > 0)
        why << QStringLiteral("%1 sent before without an answer").arg(stock.unanswered);
    qCWarning(lcCrash).noquote() << QStringLiteral("dropped %1 queued report%2: %3")
                                        .arg(dropped)
                                        .arg(dropped == 1 ? "" : "s", why.join(QStringLiteral(", ")));
}

CrashClient::CrashClient(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_scrub(m_options.home, m_options.user, m_options.host)
    , m_clock(m_options.clock ? *m_options.clock : Clock::system())
{
}

// The crash file stays open to the end of the process, when a crash is still
// possible; an empty one is removed by the next start. A look at the queue
// still going is stopped (m_stockTaker). What is still on its way may have
// arrived: it is not sent again.
CrashClient::~CrashClient()
{
    for (auto &[reply, flight] : m_flights) {
        reply->disconnect(this);
        noAnswer(flight);
    }
}

bool CrashClient::isAllowedEndpoint(const QUrl &url)
{
    return UpdateFeed::isAllowed(url);
}

QString CrashClient::releaseName(const QString &version, const QString &build)
{
    return QStringLiteral("velbo-quay-linux@") + (version.isEmpty() ? QStringLiteral("0") : version) + u'+'
        + (build.isEmpty() ? QStringLiteral("0") : build);
}

std::optional<QString> CrashClient::scrub(const QString &text, const QString &home, const QString &user,
                                          const QString &host)
{
    return ReportScrubber(home, user, host)(text);
}

std::optional<QJsonObject> CrashClient::scrubReport(const QJsonObject &report, const QString &home, const QString &user,
                                                    const QString &host)
{
    return ReportScrubber(home, user, host).report(report);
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
    m_crashFd = ::open(SafeFile::encodeName(m_crashFile).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
}

void CrashClient::sendQueue()
{
    if (!m_started || m_queueRefused || m_queueLooked)
        return;
    m_queueLooked = true;
    // Deferred: however large the queue has grown, the caller does not wait
    // for it.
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
    const std::optional<QString> problem = openQueue(m_options.root, m_options.folder);
    if (!problem)
        return true;
    m_queueRefused = true;
    qCWarning(lcCrash).noquote() << "crash reports off: the queue" << SafeFile::shown(m_options.folder) << *problem;
    return false;
}

void CrashClient::drop(const Flight &flight, const QString &what)
{
    // Removed, so that the next start does not read it again.
    removeFile(flight.posted);
    qCWarning(lcCrash).nospace().noquote()
        << "dropped " << what << ": " << SafeFile::shown(QFileInfo(flight.queued).fileName());
}

void CrashClient::sendNext()
{
    m_turn = Turn::sending;
    while (!m_toSend.isEmpty()) {
        const QString path = m_toSend.takeFirst();
        if (!isAllowedEndpoint(m_options.endpoint))
            break;
        Flight flight;
        flight.queued = path;
        flight.share = true;
        const std::optional<QString> posted = claim(path);
        if (!posted)
            continue; // gone, no longer a file, or sent by another run
        flight.posted = *posted;
        const QueuedFile file = readQueued(flight.posted, maximumReportSize);
        if (file.tooLarge) {
            drop(flight, QStringLiteral("a queued report over %1 KiB").arg(maximumReportSize / 1024));
            continue;
        }
        if (!file.bytes) {
            ::rename(SafeFile::encodeName(flight.posted).constData(), SafeFile::encodeName(path).constData());
            continue;
        }
        ++m_reportsRead;
        const QJsonObject report =
            path.endsWith(crashSuffix) ? crashReport(*file.bytes) : QJsonDocument::fromJson(*file.bytes).object();
        if (send(std::move(flight), report))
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

bool CrashClient::send(Flight flight, QJsonObject report)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // The session count rides on one report at a time, in flight with it.
    if (!m_sessionsSent && !m_sessionsInFlight) {
        if (const std::optional<QString> sessions = claim(QDir(m_options.folder).filePath(sessionsFile))) {
            flight.sessions = *sessions;
            m_sessionsInFlight = true;
        }
    }
    report.insert(QStringLiteral("sessions"), flight.sessions.isEmpty() ? 0 : readCount(flight.sessions));
    if (!report.contains(QStringLiteral("release")))
        report.insert(QStringLiteral("release"), m_options.release);
    const std::optional<QJsonObject> scrubbed = m_scrub.report(report);
    if (!scrubbed) {
        returnSessions(flight);
        drop(flight, QStringLiteral("a report whose text cannot be scrubbed"));
        return false;
    }
    // Scrubbing can lengthen a text ("ab" becomes "<user>"): the cap holds for what is sent.
    const QByteArray body = QJsonDocument(*scrubbed).toJson(QJsonDocument::Compact);
    if (body.size() > maximumBodySize) {
        returnSessions(flight);
        drop(flight, QStringLiteral("a report to send over %1 KiB").arg(maximumBodySize / 1024));
        return false;
    }
    QNetworkRequest request(m_options.endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Velbo-Key", m_options.key.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Handed over as it is read, not buffered: Qt could rewind a buffered
    // body and post it again on a connection of its own.
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    auto *upload = new OneShotBody(body);
    QNetworkReply *reply = m_network->post(request, upload);
    upload->setParent(reply);
    flight.deadline = m_clock.singleShot(m_options.deadline, [reply] { reply->abort(); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(reply); });
    m_flights.emplace(reply, std::move(flight));
    return true;
}

void CrashClient::finished(QNetworkReply *reply)
{
    auto node = m_flights.extract(reply);
    reply->deleteLater();
    if (node.empty())
        return;
    const Flight &flight = node.mapped();
    const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status = code.isValid() ? std::optional(code.toInt()) : std::nullopt;
    if (status && *status >= 200 && *status < 300) {
        // Taken, whether or not the rest of the answer came.
        removeFile(flight.posted);
        sessionsDelivered(flight);
    } else if (status || neverConnected(reply->error())) {
        notTaken(flight, status);
    } else {
        noAnswer(flight);
    }
    if (flight.share && m_turn == Turn::sending) {
        sendNext();
        return;
    }
    if (!isBusy())
        becameIdle();
}

void CrashClient::notTaken(const Flight &flight, std::optional<int> status)
{
    returnSessions(flight);
    const QString name = QFileInfo(flight.queued).fileName();
    QHash<QString, Attempts> attempts = readAttempts(m_options.folder);
    qint64 latest = 0;
    for (const Attempts &earlier : std::as_const(attempts))
        latest = std::max(latest, earlier.lastTried);
    Attempts &attempt = attempts[name];
    attempt.lastTried = latest + 1;
    if (status && isRefusal(*status) && ++attempt.refusals >= maximumRefusals) {
        attempts.remove(name);
        drop(flight, QStringLiteral("a report the server refused %1 times").arg(maximumRefusals));
    } else {
        ::rename(SafeFile::encodeName(flight.posted).constData(), SafeFile::encodeName(flight.queued).constData());
        ++m_waiting;
    }
    writeAttempts(m_options.folder, attempts);
}

void CrashClient::noAnswer(const Flight &flight)
{
    sessionsDelivered(flight);
    drop(flight, QStringLiteral("a report sent without an answer, which the server may have"));
}

void CrashClient::returnSessions(const Flight &flight)
{
    if (flight.sessions.isEmpty())
        return;
    m_sessionsInFlight = false;
    // Runs started meanwhile counted themselves afresh.
    const QString sessions = QDir(m_options.folder).filePath(sessionsFile);
    if (!SafeFile::otherThanFile(sessions)) {
        QString reason;
        SafeFile::replace(sessions, QByteArray::number(readCount(flight.sessions) + readCount(sessions)), privateFile,
                          &reason);
    }
    removeFile(flight.sessions);
}

void CrashClient::sessionsDelivered(const Flight &flight)
{
    if (flight.sessions.isEmpty())
        return;
    // Counted from here on afresh.
    m_sessionsInFlight = false;
    m_sessionsSent = true;
    removeFile(flight.sessions);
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
    if (!isAllowedEndpoint(m_options.endpoint))
        return; // it waits in the queue
    Flight flight;
    flight.queued = path;
    const std::optional<QString> posted = claim(path);
    if (!posted)
        return;
    flight.posted = *posted;
    send(std::move(flight), report);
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
