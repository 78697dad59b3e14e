/*
 * Keeps the touch bar's buttons in step with the application's state and can draw the bar as a
 * picture. The state decides which identifiers are shown; makeItem() builds a button for one of
 * them and stores it in m_buttons, and refresh() fills in what depends on the state. A new button
 * is therefore complete only after a refresh, which makeItem() queues and render() calls directly.
 * Taps go to perform(), followed by a refresh where the bar itself shows the outcome.
 */
#include "VelboTouchBar.h"

#include "L.h"
#include "SafePng.h"
#include "TouchBarPictures.h"

#include "canvas/Color.h"

#include <QTimer>

namespace {

using TouchBarPictures::Glyph;

// Counted in user-perceived characters, with the ellipsis of a shortened name included.
constexpr int maxTitleCharacters = 18;

// Removes spaces and tabs at both ends and leaves other white space alone. Text of blanks only
// gives an empty string: begin runs up to end and the second loop has nothing left.
QString trimmedOfBlanks(QString text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

// These strings are the keys of m_buttons and what makeItem() compares against. The two NSTouchBar
// identifiers stand for gaps and have no button.
const QString VelboTouchBar::fullScreen = QStringLiteral("app.velbo.touchbar.fullscreen");
const QString VelboTouchBar::stop = QStringLiteral("app.velbo.touchbar.stop");
const QString VelboTouchBar::platform = QStringLiteral("app.velbo.touchbar.platform");
const QString VelboTouchBar::dim = QStringLiteral("app.velbo.touchbar.dim");
const QString VelboTouchBar::settings = QStringLiteral("app.velbo.touchbar.settings");
const QString VelboTouchBar::lubricator = QStringLiteral("app.velbo.touchbar.lubricator");
const QString VelboTouchBar::fixedSpaceSmall = QStringLiteral("NSTouchBarItemIdentifierFixedSpaceSmall");
const QString VelboTouchBar::flexibleSpace = QStringLiteral("NSTouchBarItemIdentifierFlexibleSpace");

QColor VelboTouchBar::velboYellow()
{
    return Canvas::srgb(1.0, 171.0 / 255, 0);
}

VelboTouchBar::VelboTouchBar(QObject *parent)
    : QObject(parent)
{
}

// The order is the bar's order from left to right. Without a next platform and without vehicles
// there are six entries, with both eight.
QStringList VelboTouchBar::identifiers(const State &state)
{
    QStringList list{fullScreen, fixedSpaceSmall, stop};
    if (state.hasNextPlatform)
        list << platform;
    list << dim << flexibleSpace << settings;
    if (state.showsVehicles)
        list << lubricator;
    return list;
}

QString VelboTouchBar::stopTitle(const QString &stopName)
{
    // Equal lengths mean that nothing was cut, so a name of exactly 18 characters stays whole. One
    // of 19 keeps its first 17 and gains the ellipsis, 18 again. Trimming avoids a blank before
    // the ellipsis when the cut falls just after a word.
    if (TouchBarPictures::leadingCharacters(stopName, maxTitleCharacters).size() == stopName.size())
        return stopName;
    return trimmedOfBlanks(TouchBarPictures::leadingCharacters(stopName, maxTitleCharacters - 1)) + QChar(0x2026);
}

// A missing badge and an empty one are treated alike: plain arrows without a disc.
QImage VelboTouchBar::platformImage(const std::optional<QString> &badge)
{
    const QImage arrows = TouchBarPictures::symbol(Glyph::arrows);
    if (!badge || badge->isEmpty())
        return arrows;
    return TouchBarPictures::badgeImage(arrows, *badge, velboYellow());
}

// Builds the fixed part of a button and returns a pointer into m_buttons, which keeps ownership.
// An unknown identifier, the spaces included, returns null before anything is stored or queued.
const VelboTouchBar::Button *VelboTouchBar::makeItem(const QString &identifier)
{
    Button b;
    b.identifier = identifier;
    if (identifier == fullScreen) {
        b.image = TouchBarPictures::symbol(Glyph::enterFullScreen);
        b.command = Command::fullScreen;
    } else if (identifier == stop) {
        b.titleAndImage = true;
        b.image = TouchBarPictures::symbol(Glyph::magnifyingGlass);
        b.command = Command::chooseStop;
    } else if (identifier == platform) {
        b.image = TouchBarPictures::symbol(Glyph::arrows);
        b.command = Command::switchPlatform;
    } else if (identifier == dim) {
        b.titleAndImage = true;
        b.image = TouchBarPictures::symbol(Glyph::sun);
        b.title = L::pick(QStringLiteral("Ztlumit"), QStringLiteral("Dim"));
        b.command = Command::toggleDim;
    } else if (identifier == settings) {
        b.image = TouchBarPictures::symbol(Glyph::gear);
        b.accessibilityLabel = L::pick(QStringLiteral("Nastavení"), QStringLiteral("Settings"));
        b.command = Command::showSettings;
    } else if (identifier == lubricator) {
        b.image = TouchBarPictures::symbol(Glyph::sparkles, velboYellow());
        b.accessibilityLabel = L::pick(QStringLiteral("Poslat mazačku"), QStringLiteral("Send the Mazačka"));
        b.command = Command::sendLubricator;
    } else {
        return nullptr;
    }
    // Building the same identifier again replaces the stored button, so its state-dependent label,
    // value and bezel are gone until the next refresh.
    const Button &stored = m_buttons[identifier] = std::move(b);
    // The new button gets its state once the current call is done.
    QTimer::singleShot(0, this, &VelboTouchBar::refresh);
    return &stored;
}

// Updates only buttons already built and neither creates nor removes any: the platform button
// stays stored after its identifier leaves the list. Settings and lubricator are absent here
// because their contents don't depend on the state.
void VelboTouchBar::refresh()
{
    const State s = state();
    const QStringList list = identifiers(s);
    // The counter moves only when the list really differs, so repeated refreshes in the same state
    // don't count as new sets.
    if (list != m_defaultItemIdentifiers) {
        m_defaultItemIdentifiers = list;
        ++m_identifierSets;
    }
    if (auto it = m_buttons.find(fullScreen); it != m_buttons.end()) {
        it->image = TouchBarPictures::symbol(s.isFullScreen ? Glyph::leaveFullScreen : Glyph::enterFullScreen);
        it->accessibilityLabel = s.isFullScreen
            ? L::pick(QStringLiteral("Ukončit celou obrazovku"), QStringLiteral("Exit Full Screen"))
            : L::pick(QStringLiteral("Celá obrazovka"), QStringLiteral("Full Screen"));
    }
    if (auto it = m_buttons.find(stop); it != m_buttons.end()) {
        it->title = stopTitle(s.stopName);
        // The label carries the full stop name, even where the visible title is shortened.
        it->accessibilityLabel =
            L::pick(QStringLiteral("Vybrat zastávku, nyní "), QStringLiteral("Choose stop, now ")) + s.stopName;
    }
    if (auto it = m_buttons.find(platform); it != m_buttons.end()) {
        it->image = platformImage(s.badge);
        it->accessibilityLabel = L::pick(QStringLiteral("Další nástupiště"), QStringLiteral("Next platform"));
    }
    if (auto it = m_buttons.find(dim); it != m_buttons.end()) {
        // Without a colour, bar() falls back to its standard dark bezel.
        it->bezelColor = s.isDimmed ? std::optional(Canvas::white(0.62)) : std::nullopt;
        it->accessibilityValue = s.isDimmed ? L::pick(QStringLiteral("zapnuto"), QStringLiteral("on"))
                                            : L::pick(QStringLiteral("vypnuto"), QStringLiteral("off"));
    }
}

void VelboTouchBar::tap(Command command)
{
    // This comes first because refresh() reads the state anew and has to see what the command
    // changed.
    perform(command);
    // The bar shows the result of these three.
    if (command == Command::fullScreen || command == Command::switchPlatform || command == Command::toggleDim)
        refresh();
}

// Null for a button that hasn't been built; looking it up doesn't create an entry.
const VelboTouchBar::Button *VelboTouchBar::button(const QString &identifier) const
{
    const auto it = m_buttons.constFind(identifier);
    return it == m_buttons.cend() ? nullptr : &*it;
}

// Rebuilds the buttons of the current list, replacing the stored ones, and lays them out as items
// for bar(). Both loops use one list, so the order stays the same even though refresh() reads the
// state again.
QImage VelboTouchBar::render()
{
    const QStringList list = identifiers(state());
    QStringList built;
    for (const QString &identifier : list) {
        // The spaces are ruled out first, so makeItem() runs only for identifiers that may have a
        // button.
        if (identifier != flexibleSpace && identifier != fixedSpaceSmall && makeItem(identifier))
            built << identifier;
    }
    // The refresh queued by makeItem() would run only after this function returns; without this
    // call the stop would have no title in the picture.
    refresh();
    QList<TouchBarPictures::Item> items;
    for (const QString &identifier : list) {
        TouchBarPictures::Item item;
        if (identifier == flexibleSpace || identifier == fixedSpaceSmall) {
            // The item's kind is a space by default. bar() doesn't stretch anything, so the
            // flexible space gets a fixed 120 points.
            item.spaceWidth = identifier == flexibleSpace ? 120 : 10;
        } else if (const Button *b = built.contains(identifier) ? button(identifier) : nullptr) {
            item.kind = b->titleAndImage ? TouchBarPictures::Item::Kind::titleButton
                                         : TouchBarPictures::Item::Kind::imageButton;
            item.image = b->image;
            item.title = b->title;
            item.bezel = b->bezelColor;
        } else {
            // An identifier without a button adds no item, and so no extra gap either.
            continue;
        }
        items << item;
    }
    return TouchBarPictures::bar(items);
}

void VelboTouchBar::snapshot(const QString &path)
{
    const QImage picture = render();
    // When no bitmap could be made, nothing is written to the path.
    if (picture.isNull())
        return;
    SafeFile::writePng(path, picture);
}
