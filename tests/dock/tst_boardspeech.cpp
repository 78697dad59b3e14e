// The spoken board: its sentences in both languages, and say and announce
// against a fake screen reader, synthesizer and clock.
#include "BoardSpeech.h"
#include "DepartureStore.h"
#include "FakeClock.h"
#include "FakeScreenReaderStatus.h"
#include "FakeSpeechSynthesizer.h"
#include "L.h"

#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Call = FakeSpeechSynthesizer::Call;
using Language = SpeechSynthesizer::Language;

// Checks the wording of a spoken transit board and the timing of its speech. Tables feed
// hand-built departures and boards to the static sentence builders, and one test puts a real store
// behind the same builders, so both routes to a sentence are covered. The remaining tests run a
// board over fakes: moving the fake clock fires waiting speech, and the synthesizer's call list
// shows what was stopped or spoken, in order. Language is a process-wide override that a test sets
// before asking for text and that is cleared afterwards.
Q_DECLARE_METATYPE(std::optional<QTimeZone>)
Q_DECLARE_METATYPE(Departure)
Q_DECLARE_METATYPE(BoardSpeech::Board)

namespace {

// Rows give times relative to this instant, and the builders receive it as the current time, so "3
// minutes" comes out exactly and never depends on when the suite runs.
const QDateTime start = FakeClock::defaultStart(); // Monday 5 January 2026, 08:00 UTC

// Both fields are optional so that a row can tell "not available" from "unknown", and a delay of 0
// from one whose minutes are missing.
struct Delay
{
    std::optional<bool> isAvailable;
    std::optional<qint64> minutes;
};

// A departure `ahead` of the start, predicted unless told otherwise; a null
// text leaves its field absent.
Departure departure(const QString &line, const QString &headsign, std::optional<std::chrono::milliseconds> ahead,
                    std::optional<Delay> delay = std::nullopt)
{
    Departure d;
    d.id = line + headsign;
    // Tests for null, not for empty: QString() leaves the route name unset, while "" stores an
    // empty one. The rows "no line" and "empty line and headsign" rely on that difference.
    if (!line.isNull())
        d.route.shortName = line;
    if (!headsign.isNull())
        d.trip.headsign = headsign;
    // Milliseconds keep part minutes and negative offsets intact: 59min + 59s becomes 3,599,000
    // ms, and -90s lands before the start.
    if (ahead)
        d.departureTimestamp.predicted = start.addMSecs(ahead->count());
    if (delay)
        d.delay = Departure::Delay{delay->isAvailable, delay->minutes};
    return d;
}

BoardSpeech::Board board(const QString &stopName, QStringList additionalNames = {})
{
    BoardSpeech::Board b;
    b.stopName = stopName;
    // Counted before the list is moved from in the next statement; swapping the two would read the
    // size of a moved-from list. Two additional names make 3 platforms.
    b.platformCount = 1 + additionalNames.size();
    b.additionalNames = std::move(additionalNames);
    b.rowCount = 4;
    return b;
}

// A service client that keeps every departures request for the test to answer.
struct Service
{
    // Callbacks stay here unanswered until a test calls one, so the test decides when a response
    // arrives and what it holds.
    QList<VelboAPI::Callback<DeparturesResponse>> pending;

    DepartureStore::Client client()
    {
        DepartureStore::Client c;
        // The lambda keeps a pointer to this Service, so the Service must stay in place and
        // outlive whatever holds the client.
        c.departures = [this](const QStringList &, VelboAPI::Callback<DeparturesResponse> done) {
            pending.append(std::move(done));
            return VelboAPI::Request();
        };
        // This and the two searches below drop their callbacks: a caller gets an empty request and
        // never an answer.
        c.stop = [](const QString &, VelboAPI::Callback<std::optional<StopSearchResult>>) {
            return VelboAPI::Request();
        };
        c.searchStops = [](const QString &, qint64, std::optional<std::pair<double, double>>,
                           VelboAPI::Callback<QList<StopSearchResult>>) { return VelboAPI::Request(); };
        c.nearbyPlatforms = [](double, double, VelboAPI::Callback<QList<StopSearchResult>>) {
            return VelboAPI::Request();
        };
        return c;
    }
};

// Never calls the function it is given, so the store hears of no change in connectivity during a
// test.
struct QuietNetwork final : NetworkMonitor
{
    void start(std::function<void(bool)>) override {}
};

} // namespace

// Qt Test runs all the test functions on one object, so the fakes below are shared between them.
// The clock is not wound back, which is why the tests advance it by durations and never compare
// absolute times.
class TestBoardSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void minutesPhrase_data();
    void minutesPhrase();
    void departureSentence_data();
    void departureSentence();
    void stopSentence_data();
    void stopSentence();
    void departuresText_data();
    void departuresText();
    void readsTheStore();

    void silence_data();
    void silence();
    void sayWaitsThenSpeaks_data();
    void sayWaitsThenSpeaks();
    void newerSayCancelsPendingOne();
    void announceSpeaksAtOnceBehindSpeech();
    void followsTheSharedStatusWhileItLasts();

private:
    // Speech over the fakes; the screen reader runs unless told otherwise.
    std::unique_ptr<BoardSpeech> speech(bool screenReaderRunning = true);

    FakeClock m_clock;
    FakeScreenReaderStatus m_screenReader;
    FakeSpeechSynthesizer m_synthesizer;
};

void TestBoardSpeech::cleanup()
{
    // Runs after each test function and each data row, also when one fails, so a forced language
    // cannot leak into the next.
    L::overrideForTesting(std::nullopt);
}

// Puts the shared fakes into a known state before building the board: the reader's status is set
// first, and old calls are dropped so that a test compares only its own.
std::unique_ptr<BoardSpeech> TestBoardSpeech::speech(bool screenReaderRunning)
{
    m_screenReader.setRunning(screenReaderRunning);
    m_synthesizer.calls.clear();
    // The board gets plain pointers to the fixture's members, which outlive it because the tests
    // hold it in a local variable.
    return std::make_unique<BoardSpeech>(BoardSpeech::Services{&m_screenReader, &m_synthesizer, &m_clock});
}

// Czech has three forms here: 1 minuta, 2 to 4 minuty, 5 and up minut. The rows 21 and 22 show
// that the whole number decides and not its last digit, so 22 is "minut" although 2 is "minuty".
void TestBoardSpeech::minutesPhrase_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");

    QTest::newRow("en 1") << false << qint64(1) << "1 minute";
    QTest::newRow("en 2") << false << qint64(2) << "2 minutes";
    QTest::newRow("en 21") << false << qint64(21) << "21 minutes";
    QTest::newRow("cs 1") << true << qint64(1) << "1 minuta";
    QTest::newRow("cs 2") << true << qint64(2) << "2 minuty";
    QTest::newRow("cs 4") << true << qint64(4) << "4 minuty";
    QTest::newRow("cs 5") << true << qint64(5) << "5 minut";
    QTest::newRow("cs 12") << true << qint64(12) << "12 minut";
    QTest::newRow("cs 21") << true << qint64(21) << "21 minut";
    QTest::newRow("cs 22") << true << qint64(22) << "22 minut";
}

void TestBoardSpeech::minutesPhrase()
{
    QFETCH(bool, czech);
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    L::overrideForTesting(czech);
    QCOMPARE(BoardSpeech::minutesPhrase(n), expected);
}

// Pins three ranges of time: under 60 s, past times included, is "under a minute"; up to an hour
// is whole minutes; from 60 minutes on it is a clock time.
void TestBoardSpeech::departureSentence_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<Departure>("departure");
    QTest::addColumn<std::optional<QTimeZone>>("zone");
    QTest::addColumn<QString>("expected");

    // Declared as optionals because a value streamed into a row must have exactly the type of its
    // column.
    const std::optional<QTimeZone> prague = QTimeZone("Europe/Prague");
    const std::optional<QTimeZone> utc = QTimeZone::utc();
    const std::optional<QTimeZone> none;
    const Delay twoLate{true, 2};

    QTest::newRow("cs line, headsign, minutes, delay") << true << departure("22", "Bílá Hora", 3min, twoLate) << prague
                                                       << "22, Bílá Hora, 3 minuty, zpoždění 2 minuty.";
    QTest::newRow("en line, headsign, minutes, delay") << false << departure("22", "Bílá Hora", 3min, twoLate) << prague
                                                       << "22, Bílá Hora, 3 minutes, 2 minutes late.";
    QTest::newRow("cs one minute late") << true << departure("9", "Spojovací", 5min, Delay{true, 1}) << prague
                                        << "9, Spojovací, 5 minut, zpoždění 1 minuta.";
    QTest::newRow("en one minute late") << false << departure("9", "Spojovací", 1min, Delay{true, 1}) << prague
                                        << "9, Spojovací, 1 minute, 1 minute late.";

    QTest::newRow("30 s ahead") << false << departure("9", "X", 30s) << prague << "9, X, under a minute.";
    QTest::newRow("cs 30 s ahead") << true << departure("9", "X", 30s) << prague << "9, X, méně než minuta.";
    QTest::newRow("59 s ahead") << false << departure("9", "X", 59s) << prague << "9, X, under a minute.";
    QTest::newRow("in the past") << false << departure("9", "X", -90s) << prague << "9, X, under a minute.";
    // Minutes are cut off, not rounded: 3599 s is 59 minutes and 59 s, and the rest is dropped.
    // One second more moves to the clock time.
    QTest::newRow("59 min 59 s ahead") << false << departure("9", "X", 59min + 59s) << prague << "9, X, 59 minutes.";
    // 09:00 UTC: the stop's clock, not the machine's (the suite runs at UTC+14).
    QTest::newRow("60 min, stop's zone") << false << departure("9", "X", 60min) << prague << "9, X, at 10:00.";
    QTest::newRow("cs 60 min, stop's zone") << true << departure("9", "X", 60min) << prague << "9, X, v 10:00.";
    QTest::newRow("hour without a leading zero") << false << departure("9", "X", 65min) << utc << "9, X, at 9:05.";
    // 08:00 UTC plus an hour is 09:00 UTC, which is 23:00 at UTC+14. The expected text therefore
    // holds only when the suite runs in that zone.
    QTest::newRow("no zone: the system's") << false << departure("9", "X", 60min) << none << "9, X, at 23:00.";

    // Starts without any time. Each row stores a copy, so setting the prediction later does not
    // alter the row before it: the first reads the scheduled 10 minutes, the second the predicted
    // 14.
    Departure bothTimes = departure("9", "X", std::nullopt);
    bothTimes.departureTimestamp.scheduled = start.addSecs(10 * 60);
    QTest::newRow("scheduled alone") << false << bothTimes << prague << "9, X, 10 minutes.";
    bothTimes.departureTimestamp.predicted = start.addSecs(14 * 60);
    QTest::newRow("predicted before scheduled") << false << bothTimes << prague << "9, X, 14 minutes.";

    // From here on a delay stays unspoken unless it is marked available and its minutes are
    // present and not 0.
    QTest::newRow("delay of 0") << false << departure("9", "X", 3min, Delay{true, 0}) << prague << "9, X, 3 minutes.";
    QTest::newRow("delay without minutes")
        << false << departure("9", "X", 3min, Delay{true, {}}) << prague << "9, X, 3 minutes.";
    QTest::newRow("delay not available") << false << departure("9", "X", 3min, Delay{false, 4}) << prague
                                         << "9, X, 3 minutes.";
    QTest::newRow("delay availability unknown")
        << false << departure("9", "X", 3min, Delay{{}, 4}) << prague << "9, X, 3 minutes.";

    // A missing or empty part takes its comma with it, so no sentence starts with a separator.
    // With every part gone, only the full stop is left.
    QTest::newRow("no line") << false << departure(QString(), "X", 3min) << prague << "X, 3 minutes.";
    QTest::newRow("empty line and headsign") << false << departure("", "", 3min) << prague << "3 minutes.";
    QTest::newRow("no time") << false << departure("9", "X", std::nullopt, twoLate) << prague
                             << "9, X, 2 minutes late.";
    QTest::newRow("nothing at all") << false << departure(QString(), QString(), std::nullopt) << prague << ".";
}

void TestBoardSpeech::departureSentence()
{
    QFETCH(bool, czech);
    QFETCH(Departure, departure);
    QFETCH(std::optional<QTimeZone>, zone);
    QFETCH(QString, expected);
    L::overrideForTesting(czech);
    // The current time is passed in as an argument, so this builder needs no clock.
    QCOMPARE(BoardSpeech::departureSentence(departure, zone, start), expected);
}

void TestBoardSpeech::stopSentence_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<BoardSpeech::Board>("board");
    QTest::addColumn<QString>("expected");

    BoardSpeech::Board single = board("Anděl");
    single.badge = "A";
    single.towards = "Na Knížecí";
    QTest::newRow("badge and towards") << false << single << "Anděl A, towards Na Knížecí.";
    QTest::newRow("cs badge and towards") << true << single << "Anděl A, směr Na Knížecí.";
    QTest::newRow("name alone") << false << board("Anděl") << "Anděl.";

    // Changes the shared board after the rows above have copied it, so those keep their direction.
    single.towards.reset();
    QTest::newRow("badge alone") << false << single << "Anděl A.";

    // Equal names count as one stop: the name is kept and the platforms are counted. In the rows
    // below the names differ, so a general heading replaces them.
    QTest::newRow("three platforms of one stop")
        << false << board("Anděl", {"Anděl", "Anděl"}) << "Anděl, 3 platforms.";
    QTest::newRow("cs three platforms of one stop")
        << true << board("Anděl", {"Anděl", "Anděl"}) << "Anděl, 3 nástupiště.";
    QTest::newRow("two stops") << false << board("Anděl", {"Karlovo náměstí"}) << "Departures, 2 platforms.";
    QTest::newRow("cs two stops") << true << board("Anděl", {"Karlovo náměstí"}) << "Odjezdy, 2 nástupiště.";
}

void TestBoardSpeech::stopSentence()
{
    QFETCH(bool, czech);
    QFETCH(BoardSpeech::Board, board);
    QFETCH(QString, expected);
    L::overrideForTesting(czech);
    QCOMPARE(BoardSpeech::stopSentence(board), expected);
}

void TestBoardSpeech::departuresText_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<BoardSpeech::Board>("board");
    QTest::addColumn<QString>("expected");

    BoardSpeech::Board failed = board("Anděl");
    failed.failed = true;
    QTest::newRow("empty, failed") << false << failed << "No connection.";
    QTest::newRow("cs empty, failed") << true << failed << "Bez spojení.";
    QTest::newRow("empty") << false << board("Anděl") << "No departures.";
    QTest::newRow("cs empty") << true << board("Anděl") << "Žádné odjezdy.";

    BoardSpeech::Board three = board("Anděl");
    // Fewer rows than departures: the third, 7 minutes ahead, must stay unread.
    three.rowCount = 2;
    three.upcoming = {departure("9", "A", 2min), departure("12", "B", 6min), departure("20", "C", 7min)};
    QTest::newRow("first rowCount, spaced") << false << three << "9, A, 2 minutes. 12, B, 6 minutes.";
    // The same board, now failed: the error text is for an empty board only, so the departures are
    // still read.
    three.failed = true;
    QTest::newRow("departures outweigh an error") << true << three << "9, A, 2 minuty. 12, B, 6 minut.";
}

void TestBoardSpeech::departuresText()
{
    QFETCH(bool, czech);
    QFETCH(BoardSpeech::Board, board);
    QFETCH(QString, expected);
    L::overrideForTesting(czech);
    const FakeClock clock(start);
    QCOMPARE(BoardSpeech::departuresText(board, clock), expected);
}

void TestBoardSpeech::readsTheStore()
{
    QTemporaryDir settings;
    QVERIFY(settings.isValid());
    // Must come before the Defaults are created below, so that their settings file lands in the
    // temporary directory and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    L::overrideForTesting(false);

    // The clock and the service are declared before the store, which points to both, so they are
    // destroyed after it.
    FakeClock clock(start);
    Service service;
    DepartureStore::Services services;
    services.client = service.client();
    services.clock = &clock;
    services.defaults = Defaults(QStringLiteral("velbo-speech-test"));
    services.network = std::make_unique<QuietNetwork>();
    // Moved because the services own the network monitor through a unique_ptr and cannot be
    // copied.
    DepartureStore store(std::move(services));

    StopSearchResult primary;
    primary.id = QStringLiteral("p1");
    primary.displayName = QStringLiteral("Anděl");
    primary.platformCode = QStringLiteral("A");
    primary.nextStops = QList<StopSearchResult::NextStop>{{QStringLiteral("Na Knížecí")}};
    store.select(primary);
    QCOMPARE(BoardSpeech::stopSentence(store, clock), "Anděl A, towards Na Knížecí.");

    store.setRowCount(2);
    QCoreApplication::processEvents(); // the refresh a selection starts
    QVERIFY(!service.pending.isEmpty());
    DeparturesResponse answer;
    answer.departures = {departure("9", "A", 2min), departure("12", "B", 6min), departure("20", "C", 7min)};
    // Answers the newest request. The callback leaves the list before it is called, so a request
    // made during the call can be appended without harm.
    service.pending.takeLast()(answer);
    QCOMPARE(BoardSpeech::departuresText(store, clock), "9, A, 2 minutes. 12, B, 6 minutes.");

    // The copy keeps the platform code and next stop, but its new id makes it a second platform
    // and its new name a second stop, so the sentence drops both details.
    StopSearchResult other = primary;
    other.id = QStringLiteral("p2");
    other.displayName = QStringLiteral("Karlovo náměstí");
    store.toggle(other);
    QCOMPARE(BoardSpeech::stopSentence(store, clock), "Departures, 2 platforms.");
}

void TestBoardSpeech::silence_data()
{
    // Each row breaks one condition at a time, a running screen reader or a text to speak, for
    // both ways of speaking.
    QTest::addColumn<bool>("screenReader");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("announce");

    QTest::newRow("say, no screen reader") << false << "Anděl A." << false;
    QTest::newRow("say, empty text") << true << "" << false;
    QTest::newRow("announce, no screen reader") << false << "Vybráno." << true;
    QTest::newRow("announce, empty text") << true << "" << true;
}

void TestBoardSpeech::silence()
{
    QFETCH(bool, screenReader);
    QFETCH(QString, text);
    QFETCH(bool, announce);
    const std::unique_ptr<BoardSpeech> board = speech(screenReader);

    if (announce)
        board->announce(text);
    else
        board->say(text, false);
    // Checked before time moves: silence means that nothing was even scheduled. The 5 s that
    // follow outlast the longest wait, 2200 ms.
    QCOMPARE(m_clock.pendingTimers(), 0);
    m_clock.advance(5s);
    // Neither stops nor starts speech.
    QCOMPARE(m_synthesizer.calls, QList<Call>());
}

void TestBoardSpeech::sayWaitsThenSpeaks_data()
{
    QTest::addColumn<bool>("czech");
    QTest::addColumn<bool>("afterMenu");
    QTest::addColumn<int>("delayMs");

    QTest::newRow("en, from a menu") << false << true << 2200;
    QTest::newRow("en, from a key") << false << false << 600;
    QTest::newRow("cs, from a menu") << true << true << 2200;
    QTest::newRow("cs, from a key") << true << false << 600;
}

void TestBoardSpeech::sayWaitsThenSpeaks()
{
    QFETCH(bool, czech);
    QFETCH(bool, afterMenu);
    QFETCH(int, delayMs);
    L::overrideForTesting(czech);
    const std::unique_ptr<BoardSpeech> board = speech();

    board->say(QStringLiteral("Anděl A."), afterMenu);
    // Running speech is stopped at once, while the new text still waits.
    QCOMPARE(m_synthesizer.calls, QList<Call>{Call::stopping()});
    // Goes to 1 ms before the deadline, 2199 or 599 ms, where only the stop is recorded. The next
    // millisecond must bring the speech, which pins the wait exactly.
    m_clock.advance(std::chrono::milliseconds(delayMs - 1));
    QCOMPARE(m_synthesizer.calls.size(), 1);
    m_clock.advance(1ms);
    const Language language = czech ? Language::czech : Language::english;
    QCOMPARE(m_synthesizer.calls,
             (QList<Call>{Call::stopping(), Call::speaking(QStringLiteral("Anděl A."), language)}));
}

void TestBoardSpeech::newerSayCancelsPendingOne()
{
    L::overrideForTesting(false);
    std::unique_ptr<BoardSpeech> board = speech();

    // Due at 2200 ms. At 2000 ms the second say replaces it and is due at 2600 ms, so by 7000 ms
    // only "second" has been spoken. Each say stops speech when called, hence the two stops.
    board->say(QStringLiteral("first"), true);
    m_clock.advance(2s);
    board->say(QStringLiteral("second"), false);
    m_clock.advance(5s);
    QCOMPARE(
        m_synthesizer.calls,
        (QList<Call>{Call::stopping(), Call::stopping(), Call::speaking(QStringLiteral("second"), Language::english)}));

    // Speech that goes drops a say still waiting.
    board->say(QStringLiteral("third"), false);
    // The new board is built and the calls are cleared before the assignment destroys the old one.
    // A stop made by the old board's destructor, or "third" spoken later, would therefore show up
    // in the empty list expected below.
    board = speech();
    m_clock.advance(5s);
    QCOMPARE(m_synthesizer.calls, QList<Call>());
}

void TestBoardSpeech::announceSpeaksAtOnceBehindSpeech()
{
    L::overrideForTesting(true);
    const std::unique_ptr<BoardSpeech> board = speech();

    // Speaks after 600 ms, within the second advanced below. The announcement is made later but
    // has no wait, so it is recorded first.
    board->say(QStringLiteral("Anděl A."), false);
    board->announce(QStringLiteral("Vybráno: Anděl."));
    m_clock.advance(1s);
    // The announcement neither stops speech nor drops the waiting say.
    QCOMPARE(m_synthesizer.calls,
             (QList<Call>{Call::stopping(), Call::speaking(QStringLiteral("Vybráno: Anděl."), Language::czech),
                          Call::speaking(QStringLiteral("Anděl A."), Language::czech)}));
}

void TestBoardSpeech::followsTheSharedStatusWhileItLasts()
{
    L::overrideForTesting(false);
    // No status at the start: the one the shell hands over counts.
    m_synthesizer.calls.clear();
    // Built directly, since speech() would hand over a status; the calls are cleared by hand above
    // for the same reason.
    BoardSpeech board({nullptr, &m_synthesizer, &m_clock});
    board.announce(QStringLiteral("before"));
    QVERIFY(!board.screenReaderRunning());

    // Held by pointer so that it can be destroyed while the board is still alive.
    auto shared = std::make_unique<FakeScreenReaderStatus>(true);
    board.watchScreenReader(shared.get());
    QVERIFY(board.screenReaderRunning());
    board.announce(QStringLiteral("while"));
    shared->setRunning(false);
    QVERIFY(!board.screenReaderRunning());
    // Running again just before it is destroyed, so the false expected afterwards must come from
    // its going and not from its last value.
    shared->setRunning(true);

    // Gone with the shell: nothing runs, and nothing reads the old one.
    shared.reset();
    QVERIFY(!board.screenReaderRunning());
    board.announce(QStringLiteral("after"));
    // "before" and "after" fell silent for want of a running reader, and no stop is listed because
    // announcing does not interrupt.
    QCOMPARE(m_synthesizer.calls, QList<Call>{Call::speaking(QStringLiteral("while"), Language::english)});
}

// Gives the tests a QCoreApplication, enough for the event processing above, without needing a
// display.
QTEST_GUILESS_MAIN(TestBoardSpeech)
#include "tst_boardspeech.moc"
