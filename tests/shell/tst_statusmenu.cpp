// The tray menu: its rows by state, the time texts, the stale refresh when it
// opens, the screen-reader rows and what they read, and the QMenu the tray
// item fills from the rows: its actions kept across changes, held while open,
// and its lines of information readable.

#include "BoardSpeech.h"
#include "L.h"
#include "MenuLook.h"
#include "StatusMenu.h"
#include "TrayItem.h"
#include "canvas/Fonts.h"

#include "DesktopScheme.h"
#include "PixelProbe.h"
#include "StoreFixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace StoreFixture;
using namespace std::chrono_literals;

namespace {

QStringList titles(const QList<StatusMenu::Row> &rows)
{
    QStringList list;
    for (const StatusMenu::Row &row : rows)
        list.append(row.separator ? QStringLiteral("---") : row.title);
    return list;
}

const StatusMenu::Row *find(const QList<StatusMenu::Row> &rows, Command command)
{
    for (const StatusMenu::Row &row : rows) {
        if (row.command == command)
            return &row;
    }
    return nullptr;
}

StatusMenu::State plainState()
{
    StatusMenu::State state;
    state.stopName = QStringLiteral("Anděl");
    state.now = FakeClock::defaultStart();
    return state;
}

// A departure listed, vehicles shown.
StatusMenu::State busyState()
{
    StatusMenu::State state = plainState();
    state.upcoming = {departureAt(QStringLiteral("a"), state.now.addSecs(5 * 60 + 30))};
    return state;
}

// What the menu shows, in order.
QList<QAction *> shownActions(QMenu &menu)
{
    QList<QAction *> shown;
    for (QAction *action : menu.actions()) {
        if (action->isVisible())
            shown.append(action);
    }
    return shown;
}

QStringList shownTitles(QMenu &menu)
{
    QStringList list;
    for (const QAction *action : shownActions(menu))
        list.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return list;
}

using Change = std::function<void(StatusMenu::State &)>;

constexpr int renderScale = 2; // stems of small text reach their full colour

QImage rendered(QWidget &widget)
{
    QImage image(widget.size() * renderScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(renderScale);
    image.fill(Qt::transparent);
    widget.render(&image);
    return image;
}

// The contrast of the text in `box` (logical pixels) against its ground, the
// commonest colour there.
double textContrast(const QImage &image, const QRect &box)
{
    return PixelProbe::textIn(image, QRect(box.topLeft() * renderScale, box.size() * renderScale)).contrast();
}

// The check indicator of `action` in `image` (the menu rendered), against
// its ground: the square at the start of its row, before the text.
PixelProbe::Text indicatorOf(const QImage &image, QMenu &menu, QAction *action)
{
    const QRect row = menu.actionGeometry(action);
    const QRect square(row.topLeft(), QSize(row.height(), row.height()));
    return PixelProbe::textIn(image, QRect(square.topLeft() * renderScale, square.size() * renderScale));
}

QString described(const PixelProbe::Text &text)
{
    return QStringLiteral("%1 on %2, %3:1").arg(text.ink.name(), text.ground.name()).arg(text.contrast(), 0, 'f', 2);
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestStatusMenu : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { L::overrideForTesting(false); }
    void cleanup() { L::overrideForTesting(std::nullopt); }

    void timeText_data();
    void timeText();
    void nothingUpcoming();
    void header_data();
    void header();
    void rowsByState_data();
    void rowsByState();
    void nextDepartureRow();
    void screenReaderRows_data();
    void screenReaderRows();
    void czech();

    void staleRefreshOnlyWhileInactive();
    void readsTheDepartureItShowed();

    void trayFillsAndActs();
    void trayKeepsItsActions_data();
    void trayKeepsItsActions();
    void departureLineComesAlone();
    void trayHoldsWhileOpen();
    void informationLinesReadable_data();
    void informationLinesReadable();
    void menuHasTheWindowsLook_data();
    void menuHasTheWindowsLook();
    void radioItemsOutlined_data();
    void radioItemsOutlined();
};

void TestStatusMenu::timeText_data()
{
    QTest::addColumn<int>("secondsAhead");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    // 05:05 UTC; the process runs in Pacific/Kiritimati (UTC+14).
    QTest::newRow("already due") << -20 << QByteArray() << "<1 min";
    QTest::newRow("now") << 0 << QByteArray() << "<1 min";
    QTest::newRow("59 seconds") << 59 << QByteArray() << "<1 min";
    QTest::newRow("one minute") << 60 << QByteArray() << "1 min";
    QTest::newRow("59 min 59 s") << 59 * 60 + 59 << QByteArray() << "59 min";
    QTest::newRow("an hour, in Prague") << 3600 << QByteArray("Europe/Prague") << "7:05";
    QTest::newRow("an hour, in New York") << 3600 << QByteArray("America/New_York") << "1:05";
    QTest::newRow("an hour, no zone: the system's") << 3600 << QByteArray() << "20:05";
}

void TestStatusMenu::timeText()
{
    QFETCH(int, secondsAhead);
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    const QDateTime now(QDate(2026, 1, 5), QTime(5, 5), Qt::UTC);
    const std::optional<QTimeZone> z = zone.isEmpty() ? std::nullopt : std::optional(QTimeZone(zone));
    QCOMPARE(StatusMenu::timeText(now.addSecs(secondsAhead), z, now), text);
}

void TestStatusMenu::nothingUpcoming()
{
    // The header, then at once a separator and the stop choice.
    const QStringList list = titles(StatusMenu::rows(plainState()));
    QCOMPARE(list.mid(0, 3), (QStringList{"Anděl", "---", "Choose Stop…"}));
    QCOMPARE(list.last(), QStringLiteral("Quit Velbo"));
    QVERIFY(!StatusMenu::rows(plainState()).first().enabled);
}

void TestStatusMenu::header_data()
{
    QTest::addColumn<QStringList>("additional");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("title");
    QTest::newRow("one platform") << QStringList{} << QString() << "Anděl";
    QTest::newRow("one platform with badge") << QStringList{} << "B"
                                             << "Anděl B";
    QTest::newRow("platforms of one stop") << QStringList{"Anděl", "Anděl"} << QString() << "Anděl";
    QTest::newRow("platforms of different stops")
        << QStringList{"Anděl", "Karlovo náměstí"} << QString() << "Departures";
    QTest::newRow("different stops with a badge") << QStringList{"Újezd"} << "A"
                                                  << "Departures A";
}

void TestStatusMenu::header()
{
    QFETCH(QStringList, additional);
    QFETCH(QString, badge);
    QFETCH(QString, title);
    StatusMenu::State state = plainState();
    state.additionalNames = additional;
    if (!badge.isEmpty())
        state.badge = badge;
    QCOMPARE(StatusMenu::headerTitle(state), title);
}

void TestStatusMenu::rowsByState_data()
{
    QTest::addColumn<bool>("vehicles");
    QTest::addColumn<bool>("updater");
    QTest::addColumn<bool>("sibling");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("default") << true << false << false << false
                             << QStringList{"Can't Wait?", "Send the Mazačka", "Full Screen", "Settings…"}
                             << QStringList{"Check for Updates…", "Leave Full Screen"};
    QTest::newRow("vehicles hidden") << false << false << false << false << QStringList{"Settings…"}
                                     << QStringList{"Can't Wait?", "Send the Mazačka"};
    QTest::newRow("with an updater") << true << true << false << false << QStringList{"Check for Updates…"}
                                     << QStringList{};
    QTest::newRow("a sibling platform") << true << false << true << false << QStringList{"Switch to Platform B"}
                                        << QStringList{};
    QTest::newRow("full screen") << true << false << false << true << QStringList{"Leave Full Screen"}
                                 << QStringList{"Full Screen"};
}

void TestStatusMenu::rowsByState()
{
    QFETCH(bool, vehicles);
    QFETCH(bool, updater);
    QFETCH(bool, sibling);
    QFETCH(bool, fullScreen);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    StatusMenu::State state = plainState();
    state.showsVehicles = vehicles;
    state.hasUpdater = updater;
    state.hasNextSibling = sibling;
    state.nextSiblingBadge = QStringLiteral("B");
    state.isFullScreen = fullScreen;
    const QList<StatusMenu::Row> rows = StatusMenu::rows(state);
    const QStringList list = titles(rows);
    for (const QString &title : present)
        QVERIFY2(list.contains(title), qPrintable(title));
    for (const QString &title : absent)
        QVERIFY2(!list.contains(title), qPrintable(title));
    // No two separators in a row, whatever is left out.
    for (qsizetype i = 1; i < list.size(); ++i)
        QVERIFY(!(list[i] == QLatin1String("---") && list[i - 1] == QLatin1String("---")));
}

void TestStatusMenu::nextDepartureRow()
{
    StatusMenu::State state = plainState();
    state.upcoming = {departureAt(QStringLiteral("a"), state.now.addSecs(5 * 60 + 30)),
                      departureAt(QStringLiteral("b"), state.now.addSecs(9 * 60))};
    state.showsVehicles = false;
    state.isDimmed = true;
    const QList<StatusMenu::Row> rows = StatusMenu::rows(state);
    QCOMPARE(rows[1].title, QStringLiteral("9  Sídliště Spořilov  \u00b7  5 min"));
    QVERIFY(!rows[1].enabled);
    QCOMPARE(rows[2].separator, true); // only the first departure is listed
    QCOMPARE(find(rows, Command::toggleBoard)->checked, std::optional(true));
    QCOMPARE(find(rows, Command::toggleDim)->checked, std::optional(true));
    QCOMPARE(find(rows, Command::readBoard), nullptr);
}

void TestStatusMenu::screenReaderRows_data()
{
    QTest::addColumn<bool>("keyHeld");
    QTest::addColumn<QString>("keys");
    QTest::newRow("read-aloud key held") << true << QStringLiteral("Ctrl+Alt+Super+D");
    // Another program holds it: a press would go there.
    QTest::newRow("read-aloud key not held") << false << QString();
}

void TestStatusMenu::screenReaderRows()
{
    QFETCH(bool, keyHeld);
    QFETCH(QString, keys);
    StatusMenu::State state = plainState();
    state.screenReader = true;
    state.readAloudKeys = keyHeld ? QStringLiteral("Ctrl+Alt+Super+D") : QString();
    state.rowCount = 2;
    state.zone = prague();
    state.upcoming = {departureAt(QStringLiteral("a"), state.now.addSecs(120)),
                      departureAt(QStringLiteral("b"), state.now.addSecs(300), QStringLiteral("22")),
                      departureAt(QStringLiteral("c"), state.now.addSecs(600))};
    const QList<StatusMenu::Row> rows = StatusMenu::rows(state);
    // One row per board row, each keyed by its departure, then the whole board.
    QCOMPARE(rows[1].command, std::optional(Command::readDeparture));
    QCOMPARE(rows[1].departureID, QStringLiteral("a"));
    QCOMPARE(rows[1].title, BoardSpeech::departureSentence(state.upcoming[0], state.zone, state.now));
    QVERIFY(rows[1].enabled);
    QCOMPARE(rows[2].departureID, QStringLiteral("b"));
    QCOMPARE(rows[3].command, std::optional(Command::readBoard));
    QCOMPARE(rows[3].title, QStringLiteral("Read Departures"));
    QCOMPARE(rows[3].globalKeys, keys);
    QVERIFY(rows[3].shortcut.isEmpty());
    QVERIFY(rows[4].separator);
}

void TestStatusMenu::czech()
{
    L::overrideForTesting(true);
    StatusMenu::State state = plainState();
    state.additionalNames = {QStringLiteral("Újezd")};
    const QStringList list = titles(StatusMenu::rows(state));
    QCOMPARE(list.first(), QStringLiteral("Odjezdy"));
    for (const char *title : {"Vybrat zastávku…", "Celá obrazovka", "Zobrazit tabuli", "Ztlumit tabuli",
                              "Nechce se vám čekat?", "Poslat mazačku", "Nastavení…", "Ukončit Velbo"})
        QVERIFY2(list.contains(QString::fromUtf8(title)), title);
}

void TestStatusMenu::staleRefreshOnlyWhileInactive()
{
    Rig rig;
    DepartureStore &store = rig.make();
    store.refresh();
    rig.service.lastDepartures().answer(response({}));
    store.setActive(false);

    // Opened 25 s after the last success: one fetch.
    rig.clock.advance(25s);
    StatusMenu::refreshWhenStale(store);
    settle();
    QCOMPARE(rig.service.departuresSent(), 2);
    rig.service.lastDepartures().answer(response({}));
    QCOMPARE(rig.clock.pendingTimers(), 0); // and no poll while inactive

    // Again within 20 s of that success: nothing.
    rig.clock.advance(10s);
    StatusMenu::refreshWhenStale(store);
    settle();
    QCOMPARE(rig.service.departuresSent(), 2);

    // An active store polls on its own; opening the menu adds nothing, even
    // when its last success is old.
    store.setActive(true);
    rig.clock.advance(20s); // the poll falls due, and fails
    settle();
    QCOMPARE(rig.service.departuresSent(), 3);
    rig.service.lastDepartures().answer(VelboAPI::Outcome<DeparturesResponse>(failure()));
    rig.clock.advance(10s);
    const int sent = rig.service.departuresSent();
    StatusMenu::refreshWhenStale(store);
    settle();
    QCOMPARE(rig.service.departuresSent(), sent);
}

void TestStatusMenu::readsTheDepartureItShowed()
{
    Rig rig;
    DepartureStore &store = rig.make();
    const QDateTime start = rig.clock.now();
    store.refresh();
    rig.service.lastDepartures().answer(response({departureAt(QStringLiteral("a"), start.addSecs(120)),
                                                  departureAt(QStringLiteral("b"), start.addSecs(300), "22")}));
    const Departure b = store.departures().at(1);

    // The menu listed a and b; a leaves while it is open. The row of b still
    // reads b, although b is now the first upcoming departure.
    const QDateTime later = start.addSecs(180);
    QCOMPARE(store.upcoming(later).size(), 1);
    QCOMPARE(StatusMenu::departureReading(store, QStringLiteral("b"), later),
             std::optional(BoardSpeech::departureSentence(b, store.timeZone(), later)));
    QCOMPARE(StatusMenu::departureReading(store, QStringLiteral("a"), later), std::nullopt);
    QCOMPARE(StatusMenu::departureReading(store, QStringLiteral("zzz"), start), std::nullopt);
}

void TestStatusMenu::trayFillsAndActs()
{
    int openings = 0;
    QList<std::pair<Command, QString>> performed;
    StatusMenu::State state = plainState();
    state.screenReader = true;
    state.upcoming = {departureAt(QStringLiteral("a"), state.now.addSecs(120)),
                      departureAt(QStringLiteral("b"), state.now.addSecs(300))};
    TrayItem::Hooks hooks;
    hooks.state = [&] { return state; };
    hooks.opening = [&] { ++openings; };
    hooks.perform = [&](Command command, const QString &id) { performed.append({command, id}); };
    TrayItem tray(std::move(hooks));

    QList<QAction *> actions = tray.menu().actions();
    QCOMPARE(actions.size(), StatusMenu::rows(state).size());
    QCOMPARE(actions[0]->text(), QStringLiteral("Anděl"));
    QVERIFY(actions[4]->isSeparator());

    const QPointer<QAction> firstRow = actions[1];
    firstRow->trigger();
    QCOMPARE(performed, (QList<std::pair<Command, QString>>{{Command::readDeparture, QStringLiteral("a")}}));

    // Every opening asks for the stale refresh first, then shows the moment's
    // state. The first row now reads b, through the same action.
    state.stopName = QStringLiteral("Újezd");
    state.boardVisible = false;
    state.upcoming.removeFirst();
    QMetaObject::invokeMethod(&tray.menu(), "aboutToShow");
    QCOMPARE(openings, 1);
    QCOMPARE(tray.menu().actions()[0]->text(), QStringLiteral("Újezd"));
    QVERIFY(firstRow);
    firstRow->trigger();
    QCOMPARE(performed.last(), (std::pair<Command, QString>{Command::readDeparture, QStringLiteral("b")}));
    QAction *show = nullptr;
    for (QAction *action : shownActions(tray.menu())) {
        if (action->text() == QLatin1String("Show Board"))
            show = action;
    }
    QVERIFY(show && show->isCheckable() && !show->isChecked());
    QCOMPARE(shownTitles(tray.menu()), titles(StatusMenu::rows(state)));

    // The tray menu's icon is the project's arrow where the theme has it.
    QVERIFY(!TrayItem::icon().isNull());
    QVERIFY(!TrayItem::tramSymbol().pixmap(22).isNull());
}

void TestStatusMenu::trayKeepsItsActions_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("a minute later") << Change([](StatusMenu::State &s) { s.now = s.now.addSecs(60); });
    QTest::newRow("the departure leaves") << Change([](StatusMenu::State &s) { s.upcoming.clear(); });
    QTest::newRow("another stop") << Change([](StatusMenu::State &s) {
        s.stopName = QStringLiteral("Újezd");
        s.upcoming = {departureAt(QStringLiteral("b"), s.now.addSecs(90 * 60), QStringLiteral("22"))};
    });
    QTest::newRow("vehicles hidden") << Change([](StatusMenu::State &s) { s.showsVehicles = false; });
    QTest::newRow("a sibling platform") << Change([](StatusMenu::State &s) {
        s.hasNextSibling = true;
        s.nextSiblingBadge = QStringLiteral("B");
    });
    QTest::newRow("full screen, board hidden and dimmed") << Change([](StatusMenu::State &s) {
        s.isFullScreen = true;
        s.boardVisible = false;
        s.isDimmed = true;
    });
    QTest::newRow("a screen reader") << Change([](StatusMenu::State &s) {
        s.screenReader = true;
        s.rowCount = 2;
        s.upcoming.append(departureAt(QStringLiteral("b"), s.now.addSecs(600)));
    });
}

void TestStatusMenu::trayKeepsItsActions()
{
    // A host showing the menu over D-Bus clicks by ids that last as long as
    // the actions: every row that stays keeps its action, whatever changes.
    QFETCH(Change, change);
    const StatusMenu::State before = busyState();
    StatusMenu::State state = before;
    TrayItem::Hooks hooks;
    hooks.state = [&] { return state; };
    TrayItem tray(std::move(hooks));
    QMenu &menu = tray.menu();
    const QList<QAction *> first = shownActions(menu);
    const QStringList firstTitles = shownTitles(menu);
    QCOMPARE(firstTitles, titles(StatusMenu::rows(before)));
    QList<QPointer<QAction>> alive(first.cbegin(), first.cend());

    change(state);
    tray.rebuild();
    QCOMPARE(shownTitles(menu), titles(StatusMenu::rows(state)));
    const QList<QAction *> changed = shownActions(menu);
    const QStringList kept{QStringLiteral("Anděl"), QStringLiteral("Choose Stop…"), QStringLiteral("Settings…"),
                           QStringLiteral("Quit Velbo")};
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (kept.contains(firstTitles[i]))
            QVERIFY2(alive[i] && changed.contains(alive[i].data()), qPrintable(firstTitles[i]));
    }

    // Back as it was: the very actions of the first filling, and none added.
    const qsizetype all = menu.actions().size();
    state = before;
    tray.rebuild();
    QVERIFY(std::all_of(alive.cbegin(), alive.cend(), [](const QPointer<QAction> &a) { return !a.isNull(); }));
    QCOMPARE(shownActions(menu), first);
    QCOMPARE(shownTitles(menu), titles(StatusMenu::rows(before)));
    QCOMPARE(menu.actions().size(), all);
}

void TestStatusMenu::departureLineComesAlone()
{
    // A stop with nothing upcoming, then a departure: one item more, the
    // separator under it is the one that was there.
    StatusMenu::State state = plainState();
    TrayItem::Hooks hooks;
    hooks.state = [&] { return state; };
    TrayItem tray(std::move(hooks));
    const qsizetype before = tray.menu().actions().size();
    state = busyState();
    tray.rebuild();
    QCOMPARE(tray.menu().actions().size(), before + 1);
    QCOMPARE(shownTitles(tray.menu()), titles(StatusMenu::rows(state)));
}

void TestStatusMenu::trayHoldsWhileOpen()
{
    StatusMenu::State state = busyState();
    TrayItem::Hooks hooks;
    hooks.state = [&] { return state; };
    TrayItem tray(std::move(hooks));
    QMenu &menu = tray.menu();

    // Opened, as a popup or by a host over D-Bus: the store's changes wait.
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    QVERIFY(tray.isOpen());
    const QStringList opened = shownTitles(menu);
    state.upcoming.clear();
    state.stopName = QStringLiteral("Újezd");
    tray.rebuild();
    QCOMPARE(shownTitles(menu), opened);

    // Closed: the next change shows.
    QMetaObject::invokeMethod(&menu, "aboutToHide");
    QVERIFY(!tray.isOpen());
    tray.rebuild();
    QCOMPARE(shownTitles(menu), titles(StatusMenu::rows(state)));
}

void TestStatusMenu::informationLinesReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestStatusMenu::informationLinesReadable()
{
    // The stop and the next departure only inform, yet read as well as the
    // items beside them, and stay as they are under the pointer and a click.
    QFETCH(bool, dark);
    const DesktopScheme desktop(dark);
    QList<Command> performed;
    TrayItem::Hooks hooks;
    hooks.state = [] { return busyState(); };
    hooks.perform = [&](Command command, const QString &) { performed.append(command); };
    TrayItem tray(std::move(hooks));
    QMenu &menu = tray.menu();
    menu.popup(QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QTRY_COMPARE(menu.palette().color(QPalette::Window), DesktopScheme::palette(dark).window);

    const QList<QAction *> actions = menu.actions();
    const QImage before = rendered(menu);
    for (QAction *line : {actions[0], actions[1]}) {
        const QRect box = menu.actionGeometry(line);
        const double contrast = textContrast(before, box);
        QVERIFY2(contrast >= 4.5,
                 qPrintable(QStringLiteral("\"%1\" at %2:1").arg(line->text()).arg(contrast, 0, 'f', 2)));

        QWidget *shown = menu.childAt(box.center());
        QVERIFY2(shown, qPrintable(line->text()));
        // (A menu takes the pointer only once it has moved a little.)
        for (int step = 0; step < 8; ++step)
            QTest::mouseMove(&menu, box.center() + QPoint(step * 4, 0));
        QTRY_COMPARE(menu.activeAction(), line);
        const QImage hovered = rendered(menu);
        const QRect pixels(box.topLeft() * renderScale, box.size() * renderScale);
        QCOMPARE(hovered.copy(pixels), before.copy(pixels));
        QTest::mouseClick(shown, Qt::LeftButton);
        QVERIFY(menu.isVisible());
    }
    QCOMPARE(performed, QList<Command>());
    menu.hide();
}

void TestStatusMenu::menuHasTheWindowsLook_data()
{
    informationLinesReadable_data();
}

void TestStatusMenu::menuHasTheWindowsLook()
{
    // The menu Qt draws where the panel docks the icon: light or dark with the
    // desktop, in the windows' type, every row readable, hovered or not, and
    // the box of an item that can be checked shown while it is not.
    QFETCH(bool, dark);
    const DesktopScheme desktop(dark);
    TrayItem::Hooks hooks;
    hooks.state = [] { return busyState(); };
    TrayItem tray(std::move(hooks));
    QMenu &menu = tray.menu();
    menu.popup(QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QTRY_COMPARE(menu.palette().color(QPalette::Window), DesktopScheme::palette(dark).window);
    QCOMPARE(QFontInfo(menu.font()).family(), QFontInfo(Canvas::Fonts::font(Canvas::FontWeight::Regular)).family());

    const QList<QAction *> shown = shownActions(menu);
    const auto hovered = std::find_if(shown.cbegin(), shown.cend(),
                                      [](const QAction *a) { return a->text() == QStringLiteral("Choose Stop…"); });
    QVERIFY(hovered != shown.cend());
    menu.setActiveAction(*hovered);
    const QImage image = rendered(menu);
    PixelProbe::keep(image, QStringLiteral("tray-menu-") + QLatin1String(dark ? "dark" : "light"));
    QColor ground;
    for (QAction *action : shown) {
        if (action->isSeparator())
            continue;
        const QRect box = menu.actionGeometry(action);
        const PixelProbe::Text text =
            PixelProbe::textIn(image, QRect(box.topLeft() * renderScale, box.size() * renderScale));
        const QString what = QStringLiteral("\"%1\": %2 on %3, %4:1")
                                 .arg(action->text(), text.ink.name(), text.ground.name())
                                 .arg(text.contrast(), 0, 'f', 2);
        QVERIFY2(text.contrast() >= 4.5, qPrintable(what));
        if (action == *hovered)
            continue;
        // The menu's own ground, as light or as dark as the windows'.
        QVERIFY2((text.ground.lightnessF() < 0.5) == dark, qPrintable(what));
        ground = text.ground;
    }
    // The hovered row stands out from the others.
    const QRect box = menu.actionGeometry(*hovered);
    const PixelProbe::Text text =
        PixelProbe::textIn(image, QRect(box.topLeft() * renderScale, box.size() * renderScale));
    QVERIFY2(PixelProbe::contrast(text.ground, ground) >= 3, qPrintable(text.ground.name() + u' ' + ground.name()));

    const auto dim = std::find_if(shown.cbegin(), shown.cend(),
                                  [](const QAction *a) { return a->text() == QStringLiteral("Dim Board"); });
    QVERIFY(dim != shown.cend() && (*dim)->isCheckable() && !(*dim)->isChecked());
    const PixelProbe::Text unchecked = indicatorOf(image, menu, *dim);
    QVERIFY2(unchecked.contrast() >= 3, qPrintable(described(unchecked)));
    menu.hide();
}

void TestStatusMenu::radioItemsOutlined_data()
{
    informationLinesReadable_data();
}

void TestStatusMenu::radioItemsOutlined()
{
    // A radio item in any menu in the windows' look shows its circle while
    // not chosen, at 3:1 or more on the menu's ground, and its mark when it is.
    QFETCH(bool, dark);
    QMenu choices;
    MenuLook::apply(choices, DesktopScheme::palette(dark));
    QActionGroup group(&choices);
    for (const QString &title : {QStringLiteral("Light"), QStringLiteral("Dark")}) {
        QAction *action = choices.addAction(title);
        action->setCheckable(true);
        group.addAction(action);
    }
    choices.actions().constFirst()->setChecked(true);
    choices.popup(QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(&choices));
    const QImage image = rendered(choices);
    PixelProbe::keep(image, QStringLiteral("menu-radio-") + QLatin1String(dark ? "dark" : "light"));
    const PixelProbe::Text radio = indicatorOf(image, choices, choices.actions().constLast());
    QVERIFY2(radio.contrast() >= 3, qPrintable(described(radio)));
    const PixelProbe::Text chosen = indicatorOf(image, choices, choices.actions().constFirst());
    QVERIFY2(chosen.contrast() >= 4.5, qPrintable(described(chosen)));
    choices.hide();
}

QTEST_MAIN(TestStatusMenu)
#include "tst_statusmenu.moc"
