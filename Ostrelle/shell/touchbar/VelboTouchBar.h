#pragma once

#include "Command.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The six board controls a touch bar would show: full screen, the stop, the
// next platform, dimming, settings and the works tram. Linux has no touch bar,
// so this is the bar's model (items, titles, images, accessibility texts) and
// its picture for --touchbar-snapshot; the delegate keeps it current.
class VelboTouchBar : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        QString stopName;
        std::optional<QString> badge;
        bool hasNextPlatform = false;
        bool isDimmed = false;
        bool isFullScreen = false;
        bool showsVehicles = true;

        friend bool operator==(const State &, const State &) = default;
    };

    // Item identifiers; the two spaces are the system's.
    static const QString fullScreen;
    static const QString stop;
    static const QString platform;
    static const QString dim;
    static const QString settings;
    static const QString lubricator;
    static const QString fixedSpaceSmall;
    static const QString flexibleSpace;

    static QColor velboYellow();

    // One built button, as the bar would show it.
    struct Button
    {
        QString identifier;
        bool titleAndImage = false; // image leading the title; else image only
        QImage image;               // carries its devicePixelRatio
        QString title;
        QString accessibilityLabel;
        QString accessibilityValue;
        std::optional<QColor> bezelColor;      // none: the system's
        Command command = Command::fullScreen; // what a tap asks for
    };

    explicit VelboTouchBar(QObject *parent = nullptr);

    std::function<State()> state = [] { return State{}; };
    // Performs a tapped button's command.
    std::function<void(Command)> perform = [](Command) {};

    // The ordered items for a state.
    static QStringList identifiers(const State &state);

    // Brings the item list and the built buttons up to date from state().
    void refresh();

    // Builds the button for one identifier (replacing an earlier one) and
    // queues a refresh; none for an identifier outside the six.
    const Button *makeItem(const QString &identifier);

    // The picture of the platform button: the arrows alone without a badge,
    // else the white arrows and a yellow disc with the badge's first two
    // characters.
    static QImage platformImage(const std::optional<QString> &badge);

    // The stop button's title: the name, or its first 17 characters trimmed
    // of spaces and tabs plus "…" when it has more than 18.
    static QString stopTitle(const QString &stopName);

    // Presses a button of that command: performs it, and refreshes after
    // full screen, platform and dim.
    void tap(Command command);

    // Writes a PNG of the items for the current state; reports nothing.
    void snapshot(const QString &path);
    // The snapshot's picture.
    QImage render();

    // What the bar shows: its item list and how often that list was set.
    const QStringList &defaultItemIdentifiers() const { return m_defaultItemIdentifiers; }
    int identifierSets() const { return m_identifierSets; }
    const Button *button(const QString &identifier) const;

private:
    QStringList m_defaultItemIdentifiers;
    int m_identifierSets = 0;
    QHash<QString, Button> m_buttons;
};
