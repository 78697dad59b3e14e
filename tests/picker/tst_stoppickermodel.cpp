// The stop picker without widgets: texts, the status area, search, nearby,
// keys, picks, toggles and what is announced.
#include "PickerFixture.h"
#include "PickerTexts.h"

#include <QTest>

#include <functional>

using namespace std::chrono_literals;
using Body = PickerStatus::Body;
using Header = PickerStatus::Header;
using Setup = std::function<void(PickerFixture &)>;
// Qt Test carries column values in QVariants, so the types used with addColumn and QFETCH are
// declared here. Setup is a function, which lets a data row bring its own steps and not just
// values.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(StopSearchResult)
Q_DECLARE_METATYPE(PickerStatus::Body)
Q_DECLARE_METATYPE(PickerStatus::Header)
Q_DECLARE_METATYPE(StopPickerModel::Key)

namespace {

const QList<StopSearchResult> three{
    platform(QStringLiteral("A"), QStringLiteral("Anděl"), {QStringLiteral("9")}, QStringLiteral("A")),
    platform(QStringLiteral("B"), QStringLiteral("Bertramka")),
    platform(QStringLiteral("C"), QStringLiteral("Czech Radio"))};

// Puts A on the board as well as into the history. Tests that need another board overwrite
// currentIDs afterwards, before the fixture takes the inputs.
StopPickerInputs withHistory(QList<StopSearchResult> history = three)
{
    StopPickerInputs inputs;
    inputs.history = std::move(history);
    inputs.currentIDs = {QStringLiteral("A")};
    return inputs;
}

} // namespace

// Each test builds its own fixture, so the state that could pass from one test to the next is
// process-wide: the language override and the environment, both reset around every test and data
// row, and the last known position, which the fixture forgets.
class TestStopPickerModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // false selects English and true selects Czech. The expected texts are English unless a test
    // switches over itself.
    void init() { L::overrideForTesting(false); }
    // Runs after a failed test too, so one that stops halfway leaves neither Czech texts nor a
    // shortened location patience to the next.
    void cleanup()
    {
        L::overrideForTesting(std::nullopt);
        qunsetenv("VELBO_NEARBY_TEST");
    }

    void trimming_data();
    void trimming();
    void subtitle_data();
    void subtitle();
    void spokenAndLabels();
    void countPhrase_data();
    void countPhrase();

    void statusArea_data();
    void statusArea();
    void clearButtonForAnyText();

    void typingWithinTheDelaySendsOneRequest();
    void droppingBelowTwoCharactersSendsNothing();
    void searchOutcomes();
    void outdatedAnswerLeavesLoadingAlone();
    void searchOrigin();

    void nearbyStatus_data();
    void nearbyStatus();
    void noLocationRetryAfterPatience();
    void nearbyAnnouncements();
    void unavailableLocationTurnsToHistory();

    void keys_data();
    void keys();
    void emptyListLeavesKeysAlone();
    void highlightClearedWhenItsRowLeaves();

    void picking();
    void toggles_data();
    void toggles();
    void togglesDecideAgainstTheBoardAsItIsNow();
    void rowClicks_data();
    void rowClicks();
    void rings();
    void escape();
};

// The ends lose spaces and tabs but not line breaks, and the count is of characters as a reader
// sees them. That count decides whether a query is long enough to search, so it must not follow
// the string's size.
void TestStopPickerModel::trimming_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<int>("characters");
    QTest::newRow("spaces and tabs") << QStringLiteral(" \tab\t ") << QStringLiteral("ab") << 2;
    // The line break is kept and counted, so this makes two characters: the break and the a.
    QTest::newRow("line breaks stay") << QStringLiteral("\na ") << QStringLiteral("\na") << 2;
    QTest::newRow("inner space stays") << QStringLiteral(" a b ") << QStringLiteral("a b") << 3;
    QTest::newRow("'a ' is one character") << QStringLiteral("a ") << QStringLiteral("a") << 1;
    // Two code units in the string, the letter and the accent, but one character on screen.
    QTest::newRow("combining accent is one character") << QStringLiteral("e\u0301") << QStringLiteral("e\u0301") << 1;
    // Two code points and four UTF-16 units, which still count as one.
    QTest::newRow("flag emoji is one character")
        << QStringLiteral("\U0001F1E8\U0001F1FF") << QStringLiteral("\U0001F1E8\U0001F1FF") << 1;
    QTest::newRow("spaces only") << QStringLiteral("   ") << QString() << 0;
}

void TestStopPickerModel::trimming()
{
    QFETCH(QString, query);
    QFETCH(QString, trimmed);
    QCOMPARE(PickerTexts::trimmed(query), trimmed);
    // Counts the expected text and not the function's result, so the two functions are checked
    // independently. The cast matches the column's type, which QTEST needs for its comparison.
    QTEST(int(PickerTexts::characterCount(trimmed)), "characters");
}

// A subtitle is an optional "→ direction · " followed by the line names. The rows pin down where
// duplicates go, how many names fit and what is left when one half is missing.
void TestStopPickerModel::subtitle_data()
{
    QTest::addColumn<StopSearchResult>("platform");
    QTest::addColumn<QString>("subtitle");

    QTest::newRow("next stop, duplicate lines once")
        << platform(QStringLiteral("1"), QStringLiteral("X"),
                    {QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("22")}, {}, QStringLiteral("Y"))
        << QStringLiteral("→ Y · 9, 22");
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten.append(QString::number(i));
    // Ten lines show the first eight, and the ellipsis follows the 8 without a comma or space. The
    // next row has exactly eight and gets no ellipsis, which fixes the boundary.
    QTest::newRow("ellipsis after eight")
        << platform(QStringLiteral("1"), QStringLiteral("X"), ten) << QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8…");
    QTest::newRow("eight lines, no ellipsis") << platform(QStringLiteral("1"), QStringLiteral("X"), ten.mid(0, 8))
                                              << QStringLiteral("1, 2, 3, 4, 5, 6, 7, 8");
    // The separator belongs to the direction part and is written even when no line name follows
    // it.
    QTest::newRow("next stop without lines ends in the separator")
        << platform(QStringLiteral("1"), QStringLiteral("X"), {}, {}, QStringLiteral("Y")) << QStringLiteral("→ Y · ");
    // Without next stops the directions come from the lines. B, A, A, C becomes A, B, C once
    // sorted and without the duplicate, and the first two are shown. The line names keep their
    // given order and drop the second 4, which leaves 4, 7, 5.
    StopSearchResult directions = platform(QStringLiteral("1"), QStringLiteral("X"), {});
    directions.lines = QList<StopSearchResult::Line>{{QStringLiteral("4"), QStringLiteral("B"), {}},
                                                     {QStringLiteral("7"), QStringLiteral("A"), {}},
                                                     {QStringLiteral("4"), QStringLiteral("A"), {}},
                                                     {QStringLiteral("5"), QStringLiteral("C"), {}}};
    QTest::newRow("directions sorted, two, duplicates once") << directions << QStringLiteral("→ A, B · 4, 7, 5");
    QTest::newRow("no directions: lines alone")
        << platform(QStringLiteral("1"), QStringLiteral("X"), {QStringLiteral("9")}) << QStringLiteral("9");
    QTest::newRow("nothing at all") << platform(QStringLiteral("1"), QStringLiteral("X"), {}) << QString();
}

void TestStopPickerModel::subtitle()
{
    QFETCH(StopSearchResult, platform);
    QTEST(PickerTexts::subtitle(platform), "subtitle");
}

void TestStopPickerModel::spokenAndLabels()
{
    StopSearchResult r =
        platform(QStringLiteral("1"), QStringLiteral("Anděl"), {QStringLiteral("9"), QStringLiteral("10")},
                 QStringLiteral("B"), QStringLiteral("Zborovská"));
    r.locality = QStringLiteral("Praha");
    QCOMPARE(PickerTexts::title(r), QStringLiteral("Anděl · Praha"));
    QCOMPARE(PickerTexts::spoken(r, true),
             QStringLiteral("Anděl B, Praha, towards Zborovská, lines 9, 10, on the board"));
    const StopSearchResult bare = platform(QStringLiteral("2"), QStringLiteral("Smíchov"), {QStringLiteral("4")});
    // Without a platform code the badge shows a bullet, and the label is the name alone.
    QCOMPARE(PickerTexts::badgeText(bare), QStringLiteral("•"));
    QCOMPARE(PickerTexts::label(bare), QStringLiteral("Smíchov"));
    QCOMPARE(PickerTexts::spoken(bare, false), QStringLiteral("Smíchov, line 4"));
    // The texts follow the language at the moment of the call, so the same platform can be spoken
    // again in Czech without being rebuilt.
    L::overrideForTesting(true);
    QCOMPARE(PickerTexts::spoken(r, true), QStringLiteral("Anděl B, Praha, směr Zborovská, linky 9, 10, na tabuli"));
}

// Czech uses one form for 1 to 4 and another for 0 and from 5 up. The row for 21 guards against
// choosing by the last digit: it ends in 1 but takes the form used for 5. English differs only at
// 1.
void TestStopPickerModel::countPhrase_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("czech");
    QTest::newRow("0") << 0 << QStringLiteral("0 platforms") << QStringLiteral("0 nástupišť");
    QTest::newRow("1") << 1 << QStringLiteral("1 platform") << QStringLiteral("1 nástupiště");
    QTest::newRow("2") << 2 << QStringLiteral("2 platforms") << QStringLiteral("2 nástupiště");
    QTest::newRow("4") << 4 << QStringLiteral("4 platforms") << QStringLiteral("4 nástupiště");
    QTest::newRow("5") << 5 << QStringLiteral("5 platforms") << QStringLiteral("5 nástupišť");
    QTest::newRow("21") << 21 << QStringLiteral("21 platforms") << QStringLiteral("21 nástupišť");
}

void TestStopPickerModel::countPhrase()
{
    QFETCH(int, n);
    QTEST(PickerTexts::countPhrase(n), "english");
    // The first check ran in the English set by init(). The same n is now put into words again in
    // Czech.
    L::overrideForTesting(true);
    QTEST(PickerTexts::countPhrase(n), "czech");
}

// The setups run on a picker that has appeared with a history but has no position yet. A row that
// changes nothing therefore shows the waiting text of the nearby side, and each other row moves
// away from that state.
void TestStopPickerModel::statusArea_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Header>("header");
    QTest::addColumn<Body>("body");
    QTest::addColumn<QString>("text");

    QTest::newRow("waiting for nearby") << Setup([](PickerFixture &) {}) << Header::chips << Body::text
                                        << QStringLiteral("Finding platforms near you…");
    // The clock is not advanced, so no request has gone out yet. "Searching…" belongs to the query
    // being long enough, not to a request being under way.
    QTest::newRow("searching") << Setup([](PickerFixture &f) { f.model->setQuery(QStringLiteral("an")); })
                               << Header::none << Body::text << QStringLiteral("Searching…");
    // An empty answer is a success with its own text, distinct from a failure.
    QTest::newRow("no results") << Setup([](PickerFixture &f) {
        f.typeAndWait(QStringLiteral("an"));
        f.service.searches.last().done(QList<StopSearchResult>{});
    }) << Header::none << Body::text
                                << QStringLiteral("No platforms found.");
    QTest::newRow("results: no status at all") << Setup([](PickerFixture &f) {
        f.typeAndWait(QStringLiteral("an"));
        f.service.searches.last().done(three);
    }) << Header::none << Body::none << QString();
    // The second search fails while the first one's three results are still held. The failure text
    // must show all the same, where results alone would leave the status area empty.
    QTest::newRow("failure outranks results") << Setup([](PickerFixture &f) {
        f.typeAndWait(QStringLiteral("an"));
        f.service.searches.last().done(three);
        f.typeAndWait(QStringLiteral("and"));
        f.service.searches.last().done(FakePickerService::failure());
    }) << Header::none << Body::text << QStringLiteral("Could not reach the Velbo API.");
    QTest::newRow("failure outranks a short query") << Setup([](PickerFixture &f) {
        f.typeAndWait(QStringLiteral("an"));
        f.service.searches.last().done(FakePickerService::failure());
    }) << Header::none << Body::text << QStringLiteral("Could not reach the Velbo API.");
    // Trimmed to one character, the query is too short to search, so the header with the switch
    // stays and the nearby side's text with it.
    QTest::newRow("one character: the switch")
        << Setup([](PickerFixture &f) { f.model->setQuery(QStringLiteral("a ")); }) << Header::chips << Body::text
        << QStringLiteral("Finding platforms near you…");
    // The list itself fills the space here, so the header remains but no text goes with it.
    QTest::newRow("history tab with history: no line")
        << Setup([](PickerFixture &f) { f.model->setTab(StopPickerModel::Tab::history); }) << Header::chips
        << Body::none << QString();
}

void TestStopPickerModel::statusArea()
{
    QFETCH(Setup, setup);
    // appear() comes before the setup because the rows describe what happens to a picker already
    // on screen. The status is read once, after the setup, so its three parts belong to the same
    // moment.
    PickerFixture f(withHistory());
    f.model->appear();
    setup(f);
    const PickerStatus status = f.model->status();
    QTEST(status.header, "header");
    QTEST(status.body, "body");
    QTEST(status.text, "text");
}

// The button goes by the raw text and searching by the trimmed one. Two spaces are something to
// clear but nothing to search for.
void TestStopPickerModel::clearButtonForAnyText()
{
    PickerFixture f;
    QVERIFY(!f.model->showsClearButton());
    f.model->setQuery(QStringLiteral("  "));
    QVERIFY(f.model->showsClearButton());
    QVERIFY(!f.model->isSearching());
}

// The texts are set at 0, 100 and 200 ms, and each new one restarts the delay. At 300 ms "abc" is
// only 100 ms old and nothing may have been sent. At 500 ms it is 300 ms old and its search must
// be out, as the only one.
void TestStopPickerModel::typingWithinTheDelaySendsOneRequest()
{
    PickerFixture f;
    f.model->appear();
    for (const char *text : {"a", "ab", "abc"}) {
        f.model->setQuery(QString::fromLatin1(text));
        f.clock.advance(100ms);
    }
    QVERIFY(f.service.searches.isEmpty());
    f.clock.advance(200ms);
    QCOMPARE(f.service.searches.size(), 1);
    QCOMPARE(f.service.searches[0].query, QStringLiteral("abc"));
    QCOMPARE(f.service.searches[0].limit, 40);

    // Sent trimmed; a space at the end is a new text, so a new search.
    f.typeAndWait(QStringLiteral(" abc "));
    QCOMPARE(f.service.searches.size(), 2);
    QCOMPARE(f.service.searches[1].query, QStringLiteral("abc"));
}

void TestStopPickerModel::droppingBelowTwoCharactersSendsNothing()
{
    PickerFixture f;
    f.model->appear();
    f.model->setQuery(QStringLiteral("ab"));
    // Loading starts with the text, before the delay has run out, so the model has to take it back
    // itself when the query gets too short.
    QVERIFY(f.model->isLoading());
    f.clock.advance(100ms);
    f.model->setQuery(QStringLiteral("a"));
    // Nothing is loading any more, and it is not said.
    QVERIFY(!f.model->isLoading());
    // Far longer than the delay, so a search still scheduled for "ab" would show up here.
    f.clock.advance(1s);
    QVERIFY(f.service.searches.isEmpty());
    QVERIFY(f.model->results().isEmpty());
    QVERIFY(f.announced.isEmpty());
    QCOMPARE(f.model->status().header, Header::chips);
}

// Takes one model through a success, a failure, an empty success and a short query in turn. The
// order matters, because each step checks what the one before it left behind.
void TestStopPickerModel::searchOutcomes()
{
    PickerFixture f;
    f.model->appear();
    f.typeAndWait(QStringLiteral("an"));
    // A copy, because three is shared by the other tests. The fourth platform has no lines, so the
    // count announced is 3 and not 4: it tells what is shown, not what was received.
    QList<StopSearchResult> answer = three;
    answer.append(platform(QStringLiteral("D"), QStringLiteral("No lines"), {}));
    f.service.searches.last().done(answer);
    // Platforms without lines are left out.
    QCOMPARE(PickerFixture::ids(f.model->shown()), QStringList({"A", "B", "C"}));
    QCOMPARE(f.announced, QStringList{QStringLiteral("3 platforms")});

    // A failure keeps the results under the failure text and says it.
    f.typeAndWait(QStringLiteral("and"));
    f.service.searches.last().done(FakePickerService::failure());
    QVERIFY(f.model->failed());
    QVERIFY(!f.model->isLoading());
    // Still the first answer's platforms. A failed search brings no list, and the old one is not
    // emptied for it.
    QCOMPARE(PickerFixture::ids(f.model->shown()), QStringList({"A", "B", "C"}));
    QCOMPARE(f.announced.last(), QStringLiteral("Could not reach the Velbo API."));

    // The next success clears it.
    f.typeAndWait(QStringLiteral("anděl"));
    f.service.searches.last().done(QList<StopSearchResult>{});
    QVERIFY(!f.model->failed());
    QCOMPARE(f.announced.last(), QStringLiteral("No platforms found."));

    // So does a query too short to search.
    f.typeAndWait(QStringLiteral("and"));
    f.service.searches.last().done(FakePickerService::failure());
    // Set without waiting: the failure goes away with the text itself and needs neither the delay
    // nor an answer.
    f.model->setQuery(QStringLiteral("a"));
    QVERIFY(!f.model->failed());
}

// An answer counts only while its query is the current one. Changing the text is enough to outdate
// a request, even though the search for the new text has not been sent yet.
void TestStopPickerModel::outdatedAnswerLeavesLoadingAlone()
{
    PickerFixture f;
    f.model->appear();
    f.typeAndWait(QStringLiteral("an"));
    f.model->setQuery(QStringLiteral("and"));
    // The old search fails late: the new one still owns "Searching…".
    f.service.searches.first().done(FakePickerService::failure());
    // The fake keeps the callback after use, so the same outdated request can also answer with
    // results. Neither kind of answer may touch the loading state, the results or the
    // announcements.
    f.service.searches.first().done(three);
    QVERIFY(f.model->isLoading());
    QVERIFY(!f.model->failed());
    QVERIFY(f.model->results().isEmpty());
    QCOMPARE(f.model->status().text, QStringLiteral("Searching…"));
    QVERIFY(f.announced.isEmpty());

    // Now the search for "and" goes out and becomes the last entry. Its answer is accepted, and
    // its single platform is the first thing announced.
    f.clock.advance(StopPickerModel::searchDelay);
    f.service.searches.last().done(three.mid(0, 1));
    QCOMPARE(f.announced, QStringList{QStringLiteral("1 platform")});
}

// The place sent with a search is the user's position if known, otherwise the coordinates of a
// platform in the history, otherwise nothing. The three parts check these in reverse order of
// preference, except that the empty case needs a fixture of its own.
void TestStopPickerModel::searchOrigin()
{
    StopSearchResult far = three[1];
    far.lat = 50.1;
    far.lon = 14.4;
    // three[0] has no coordinates, so the model has to look past the first history entry to find
    // some.
    PickerFixture f(withHistory({three[0], far}));
    f.model->appear();
    f.typeAndWait(QStringLiteral("an"));
    QCOMPARE(f.service.searches.last().near, std::optional(std::pair{50.1, 14.4}));

    f.source->reportLocations({{49.2, 16.6}});
    // Keeps the event loop running until the reported position has reached the model's location.
    // Typing earlier could still send the coordinates from the history.
    QTRY_VERIFY(f.model->location().coordinate().has_value());
    f.typeAndWait(QStringLiteral("and"));
    QCOMPARE(f.service.searches.last().near, std::optional(std::pair{49.2, 16.6}));

    // The history holds only a platform without coordinates, and the position reported to the
    // first fixture must not carry over.
    PickerFixture none(withHistory({three[0]}));
    none.model->appear();
    none.typeAndWait(QStringLiteral("an"));
    QCOMPARE(none.service.searches.last().near, std::nullopt);
}

// These rows follow the nearby side from waiting for a position, through the request it leads to,
// to the answer. The two retry bodies tell the failures apart: retryLocation when no position
// came, retryNearby when the request failed.
void TestStopPickerModel::nearbyStatus_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Body>("body");
    QTest::addColumn<QString>("text");

    // Brings the picker to the point where a position is known and a nearby request waits for its
    // answer. The rows capture this lambda by value because they run after this function has
    // returned.
    const auto located = [](PickerFixture &f) {
        f.source->reportLocations({{50.07, 14.40}});
        QTRY_VERIFY(!f.service.nearby.isEmpty());
    };
    QTest::newRow("waiting") << Setup([](PickerFixture &) {}) << Body::text
                             << QStringLiteral("Finding platforms near you…");
    // The patience is 10 s here, since the environment variable that shortens it is not set. The
    // next row stops at 9 s and must still be waiting.
    QTest::newRow("no position within the patience")
        << Setup([](PickerFixture &f) { f.clock.advance(10s); }) << Body::retryLocation
        << QStringLiteral("Couldn't find your location. Search for a stop instead.");
    QTest::newRow("still patient") << Setup([](PickerFixture &f) { f.clock.advance(9s); }) << Body::text
                                   << QStringLiteral("Finding platforms near you…");
    // The answer is not empty, but its one platform has no lines. Once that is left out the text
    // is the same as for no platforms at all.
    QTest::newRow("loaded, none with lines") << Setup([located](PickerFixture &f) {
        located(f);
        f.service.nearby.last().done(QList<StopSearchResult>{platform(QStringLiteral("X"), QStringLiteral("X"), {})});
    }) << Body::text << QStringLiteral("No nearby platforms. Search for a stop instead.");
    QTest::newRow("failed") << Setup([located](PickerFixture &f) {
        located(f);
        f.service.nearby.last().done(FakePickerService::failure());
    }) << Body::retryNearby << QStringLiteral("Couldn't load nearby platforms.");
    // The retry needs no new position: it sends a second request with the latitude already known,
    // 50.07, and the status goes back to waiting until that one is answered.
    QTest::newRow("retry repeats the request for the same place") << Setup([located](PickerFixture &f) {
        located(f);
        f.service.nearby.last().done(FakePickerService::failure());
        f.model->retryNearby();
        QCOMPARE(f.service.nearby.size(), 2);
        QCOMPARE(f.service.nearby[1].latitude, 50.07);
    }) << Body::text << QStringLiteral("Finding platforms near you…");
    // Permission is withdrawn after the picker appeared. The change arrives through the event
    // loop, hence the wait before the status is read.
    QTest::newRow("location unavailable") << Setup([](PickerFixture &f) {
        f.source->reportAuthorization(PositionSource::Authorization::denied);
        QTRY_VERIFY(f.model->location().unavailable());
    }) << Body::text << QStringLiteral("Turn on location to see platforms near you.");
}

void TestStopPickerModel::nearbyStatus()
{
    QFETCH(Setup, setup);
    // Built without a history, yet the header is expected to be the chips in every row: the switch
    // does not depend on there being any entries.
    PickerFixture f;
    f.model->appear();
    setup(f);
    const PickerStatus status = f.model->status();
    QCOMPARE(status.header, Header::chips);
    QTEST(status.body, "body");
    QTEST(status.text, "text");
}

void TestStopPickerModel::noLocationRetryAfterPatience()
{
    // Set before the fixture exists so that its whole wait uses the short patience. The value is
    // read on each call, which is why the same function returns 1 here and 10 at the end of the
    // test.
    qputenv("VELBO_NEARBY_TEST", "nolocation");
    QCOMPARE(StopPickerModel::locationPatience(), 1);
    PickerFixture f({}, PickerFixtureOptions::neverLocating());
    f.model->appear();
    // Stops one millisecond short of the patience. The next millisecond reaches it exactly, and
    // that is already enough to offer the retry.
    f.clock.advance(999ms);
    QCOMPARE(f.model->status().body, Body::text);
    f.clock.advance(1ms);
    QCOMPARE(f.model->status().body, Body::retryLocation);

    // The retry asks again and waits anew.
    f.model->retryLocation();
    QCOMPARE(f.model->status().body, Body::text);
    f.clock.advance(1s);
    QCOMPARE(f.model->status().body, Body::retryLocation);
    // The last check needs the variable gone. cleanup() removes it as well, for the case that a
    // check above fails.
    qunsetenv("VELBO_NEARBY_TEST");
    QCOMPARE(StopPickerModel::locationPatience(), 10);
}

// A count or a failure is spoken only while the nearby side is in view. The stored list is updated
// either way, except by a failure, which leaves it as it was.
void TestStopPickerModel::nearbyAnnouncements()
{
    PickerFixture f(withHistory());
    f.model->appear();
    f.source->reportLocations({{50.07, 14.40}});
    QTRY_COMPARE(f.service.nearby.size(), 1);
    f.service.nearby.last().done(three);
    QCOMPARE(f.announced, QStringList{QStringLiteral("3 platforms")});
    QCOMPARE(PickerFixture::ids(f.model->shown()), QStringList({"A", "B", "C"}));

    // An answer that comes while the user is on the History side is kept, not said.
    f.model->setTab(StopPickerModel::Tab::history);
    // A retry is accepted after a success too and asks again, even from the history side. That
    // gives the test an answer to deliver out of view.
    f.model->retryNearby();
    f.service.nearby.last().done(three.mid(0, 1));
    // Still only the "3 platforms" from before, although the stored list has shrunk to one.
    QCOMPARE(f.announced.size(), 1);
    QCOMPARE(f.model->nearby().size(), 1);

    f.model->setTab(StopPickerModel::Tab::nearby);
    f.model->retryNearby();
    f.service.nearby.last().done(FakePickerService::failure());
    QCOMPARE(f.announced.last(), QStringLiteral("Couldn't load nearby platforms."));
    // The list keeps what it had.
    QCOMPARE(f.model->nearby().size(), 1);
}

void TestStopPickerModel::unavailableLocationTurnsToHistory()
{
    // Location is denied from the start, so the picker turns to the history as soon as it appears,
    // without waiting for the patience to run out.
    PickerFixture f(withHistory(), PickerFixtureOptions::deniedLocation());
    f.model->appear();
    QCOMPARE(f.model->tab(), StopPickerModel::Tab::history);

    // Without a history switch there is no history to turn to.
    StopPickerInputs inputs = withHistory();
    // Without the switch the user could not get back from a history tab, so the picker stays on
    // nearby. The header is then a plain title in place of the chips.
    inputs.showsHistory = false;
    PickerFixture onboarding(inputs, PickerFixtureOptions::deniedLocation());
    onboarding.model->appear();
    QCOMPARE(onboarding.model->tab(), StopPickerModel::Tab::nearby);
    QCOMPARE(onboarding.model->status().header, Header::title);
}

// An empty highlight stands for none. Each movement is announced with the row it ends on, so the
// announcements also trace the path through A, B and C.
void TestStopPickerModel::keys_data()
{
    QTest::addColumn<QList<StopPickerModel::Key>>("keys");
    QTest::addColumn<QString>("highlight");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<int>("picks");

    using K = StopPickerModel::Key;
    // The key counts as handled although it changes nothing and says nothing.
    QTest::newRow("up with nothing highlighted") << QList<K>{K::up} << QString() << QStringList() << 0;
    QTest::newRow("down highlights the first")
        << QList<K>{K::down} << QStringLiteral("A") << QStringList{QStringLiteral("Anděl A, line 9")} << 0;
    // Four presses on three rows: the last one has nowhere to go, stays on C without wrapping
    // round to A, and repeats C aloud.
    QTest::newRow("down on the last row keeps it, said again")
        << QList<K>{K::down, K::down, K::down, K::down} << QStringLiteral("C")
        << QStringList{QStringLiteral("Anděl A, line 9"), QStringLiteral("Bertramka, line 9"),
                       QStringLiteral("Czech Radio, line 9"), QStringLiteral("Czech Radio, line 9")}
        << 0;
    QTest::newRow("up on the first row keeps it")
        << QList<K>{K::down, K::up} << QStringLiteral("A")
        << QStringList{QStringLiteral("Anděl A, line 9"), QStringLiteral("Anděl A, line 9")} << 0;
    // Return falls back to the first row but does not highlight it.
    QTest::newRow("return with nothing highlighted picks the first")
        << QList<K>{K::enter} << QString() << QStringList{QStringLiteral("Selected Anděl A")} << 1;
    // The highlight stays on B after the pick, and the pick is announced after the two movements.
    QTest::newRow("return picks the highlighted")
        << QList<K>{K::down, K::down, K::enter} << QStringLiteral("B")
        << QStringList{QStringLiteral("Anděl A, line 9"), QStringLiteral("Bertramka, line 9"),
                       QStringLiteral("Selected Bertramka")}
        << 1;
}

void TestStopPickerModel::keys()
{
    QFETCH(QList<StopPickerModel::Key>, keys);
    StopPickerInputs inputs = withHistory();
    // Z is not in the list, so no row counts as being on the board. With A there, its spoken text
    // would end in "on the board" and the expected texts would not match.
    inputs.currentIDs = {QStringLiteral("Z")};
    PickerFixture f(inputs);
    // The history can be shown without appear(), which keeps the nearby side and its announcements
    // out of this test.
    f.model->setTab(StopPickerModel::Tab::history);
    for (const auto key : keys)
        QVERIFY(f.model->handle(key));
    QFETCH(QString, highlight);
    QCOMPARE(f.model->highlightedID().value_or(QString()), highlight);
    QTEST(f.announced, "announced");
    QTEST(int(f.picks.size()), "picks");
}

// With no rows there is nothing to move to or pick, so handle() returns false and the key counts
// as unused. In keys(), where there are rows, every key returns true.
void TestStopPickerModel::emptyListLeavesKeysAlone()
{
    PickerFixture f;
    for (const auto key : {StopPickerModel::Key::up, StopPickerModel::Key::down, StopPickerModel::Key::enter})
        QVERIFY(!f.model->handle(key));
    QVERIFY(f.picks.isEmpty());
}

void TestStopPickerModel::highlightClearedWhenItsRowLeaves()
{
    PickerFixture f(withHistory());
    f.model->setTab(StopPickerModel::Tab::history);
    f.model->handle(StopPickerModel::Key::down);
    QVERIFY(f.model->highlightedID());
    // The search is left unanswered, so the list on show is empty and A is no longer in it. The
    // highlight has to go then, or Return would act on a row the user cannot see.
    f.typeAndWait(QStringLiteral("xy"));
    QCOMPARE(f.model->highlightedID(), std::nullopt);
}

// A pick replaces the whole choice: A and C were on the board, and afterwards B alone is chosen.
// Toggling, tested below, adds or removes one platform and keeps the rest.
void TestStopPickerModel::picking()
{
    StopPickerInputs inputs = withHistory();
    inputs.currentIDs = {QStringLiteral("A"), QStringLiteral("C")};
    PickerFixture f(inputs);
    f.model->setTab(StopPickerModel::Tab::history);
    f.model->pick(three[1]);
    QCOMPARE(PickerFixture::ids(f.picks), QStringList{QStringLiteral("B")});
    QCOMPARE(f.model->chosenIDs(), QStringList{QStringLiteral("B")});
    // One row checked, whatever the board had.
    int checked = 0;
    for (const auto &r : f.model->shown())
        checked += f.model->isChosen(r) ? 1 : 0;
    QCOMPARE(checked, 1);
    QCOMPARE(f.announced, QStringList{QStringLiteral("Selected Bertramka")});
}

// The choice stays between one and four platforms. A toggle that would leave those bounds changes
// nothing and announces nothing. An addition is announced with the new total, a removal with the
// name alone.
void TestStopPickerModel::toggles_data()
{
    QTest::addColumn<QStringList>("current");
    QTest::addColumn<StopSearchResult>("platform");
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("announced");

    const auto p = [](const char *id) { return platform(QString::fromLatin1(id), QString::fromLatin1(id)); };
    QTest::newRow("add") << QStringList{"A"} << p("B") << QStringList{"A", "B"} << QStringList{"Added B, 2 platforms"};
    QTest::newRow("remove") << QStringList{"A", "B"} << p("A") << QStringList{"B"} << QStringList{"Removed A"};
    QTest::newRow("the last one stays, silently") << QStringList{"A"} << p("A") << QStringList{"A"} << QStringList();
    // With four chosen, a fifth is turned away. The row after this one goes from three to four, so
    // the limit itself is still allowed.
    QTest::newRow("a fifth is refused, silently")
        << QStringList{"A", "B", "C", "D"} << p("E") << QStringList{"A", "B", "C", "D"} << QStringList();
    QTest::newRow("the fourth is allowed") << QStringList{"A", "B", "C"} << p("D") << QStringList{"A", "B", "C", "D"}
                                           << QStringList{"Added D, 4 platforms"};
}

void TestStopPickerModel::toggles()
{
    QFETCH(QStringList, current);
    QFETCH(StopSearchResult, platform);
    StopPickerInputs inputs;
    inputs.currentIDs = current;
    PickerFixture f(inputs);
    QFETCH(QStringList, announced);
    // The column's name makes platform a local variable here, which hides the helper function of
    // that name inside this test.
    f.model->toggle(platform);
    QTEST(f.model->chosenIDs(), "chosen");
    QCOMPARE(f.announced, announced);
    // The callback must agree with the announcement: a refused toggle reaches neither, an accepted
    // one reaches both exactly once.
    QCOMPARE(f.toggles.size(), announced.isEmpty() ? 0 : 1);
}

void TestStopPickerModel::togglesDecideAgainstTheBoardAsItIsNow()
{
    // The picker opened with A and B; then B left the board elsewhere.
    QStringList board{QStringLiteral("A")};
    StopPickerInputs inputs;
    inputs.currentIDs = {QStringLiteral("A"), QStringLiteral("B")};
    // Asked when a toggle is decided, in place of the IDs the picker opened with. The lambda
    // refers to the local board, which is declared before the fixture and so outlives it.
    inputs.boardPlatforms = [&board] { return board; };
    PickerFixture f(inputs);
    const StopSearchResult b = platform(QStringLiteral("B"), QStringLiteral("Bertramka"));
    // Still drawn as chosen: the picker is not rebuilt.
    QVERIFY(f.model->isChosen(b));
    // The board now holds A alone, so toggling B adds it and gives A and B, 2 platforms. Judged by
    // the picker's own choice, the same click would have removed B.
    f.model->toggle(b);
    QCOMPARE(f.model->chosenIDs(), QStringList({"A", "B"}));
    QCOMPARE(f.announced, QStringList{QStringLiteral("Added Bertramka, 2 platforms")});
}

// A click toggles if either the mode or the command key asks for it, but only where a toggle
// callback exists. Otherwise it picks.
void TestStopPickerModel::rowClicks_data()
{
    QTest::addColumn<bool>("selectsMany");
    QTest::addColumn<bool>("command");
    QTest::addColumn<bool>("withToggle");
    QTest::addColumn<int>("picks");
    QTest::addColumn<int>("toggles");
    QTest::newRow("click picks") << false << false << true << 1 << 0;
    QTest::newRow("command-click toggles") << false << true << true << 0 << 1;
    QTest::newRow("several-platforms mode toggles") << true << false << true << 0 << 1;
    // The fixture leaves onToggle unset in this row, so the command-click falls back to a pick and
    // is not lost.
    QTest::newRow("without toggling, command-click picks") << false << true << false << 1 << 0;
}

void TestStopPickerModel::rowClicks()
{
    QFETCH(bool, selectsMany);
    QFETCH(bool, command);
    QFETCH(bool, withToggle);
    StopPickerInputs inputs = withHistory();
    inputs.mode = std::make_shared<StopPickerMode>(selectsMany);
    PickerFixture f(inputs, PickerFixtureOptions::toggling(withToggle));
    // Clicked without appear() or a tab change: the row is handed over directly, so the outcome
    // does not depend on the list being shown.
    f.model->rowClicked(three[1], command);
    QTEST(int(f.picks.size()), "picks");
    QTEST(int(f.toggles.size()), "toggles");
}

// Rings mark the mode in which several platforms can be chosen. This test follows the choice from
// its lower bound of one platform to the upper bound set here, and checks at both ends which rings
// can be used.
void TestStopPickerModel::rings()
{
    StopPickerInputs inputs = withHistory();
    inputs.currentIDs = {QStringLiteral("A")};
    // A limit of 2 is reached after a single addition, so three platforms are enough to see one
    // refused.
    inputs.limit = 2;
    auto mode = std::make_shared<StopPickerMode>();
    inputs.mode = mode;
    PickerFixture f(inputs);
    QVERIFY(!f.model->showsRings());
    int listChanges = 0;
    QObject::connect(f.model.get(), &StopPickerModel::listChanged, [&listChanges] { ++listChanges; });
    // The mode object is shared with the model, so changing it here has to reach the picker. It
    // does so as exactly one listChanged, with no other call to the model.
    mode->setSelectsMany(true);
    QVERIFY(f.model->showsRings());
    QCOMPARE(listChanges, 1);
    // The only chosen platform cannot be taken off; others can join.
    QVERIFY(!f.model->ringEnabled(three[0]));
    QVERIFY(f.model->ringEnabled(three[1]));

    // Return toggles in this mode: the only platform stays, silently.
    f.model->setTab(StopPickerModel::Tab::history);
    // Nothing is highlighted, so Return acts on the first row, A. That is the only chosen platform
    // and has to stay.
    f.model->handle(StopPickerModel::Key::enter);
    QVERIFY(f.picks.isEmpty());
    QCOMPARE(f.model->chosenIDs(), QStringList{QStringLiteral("A")});
    // Drops what was said so far, so the check below sees only what follows from the next keys.
    f.announced.clear();
    // The first press highlights A and the second moves on to B, which Return then adds.
    f.model->handle(StopPickerModel::Key::down);
    f.model->handle(StopPickerModel::Key::down);
    f.model->handle(StopPickerModel::Key::enter);
    QCOMPARE(f.model->chosenIDs(), QStringList({"A", "B"}));
    QCOMPARE(f.announced.last(), QStringLiteral("Added Bertramka, 2 platforms"));
    // At the limit the others' rings are off, the chosen ones' on.
    QVERIFY(!f.model->ringEnabled(three[2]));
    // With two chosen, A may be taken off again, although the same ring was disabled while A was
    // the only one.
    QVERIFY(f.model->ringEnabled(three[0]));
}

void TestStopPickerModel::escape()
{
    PickerFixture f;
    f.model->close();
    QCOMPARE(f.closes, 1);
    // Built without onClose, so close() has nothing to call and the count stays at zero.
    PickerFixture without({}, PickerFixtureOptions::withoutClose());
    without.model->close();
    QCOMPARE(without.closes, 0);
}

// Starts a QCoreApplication without a GUI, so the tests need no display but still have the event
// loop that the QTRY checks run.
QTEST_GUILESS_MAIN(TestStopPickerModel)
#include "tst_stoppickermodel.moc"
