#pragma once

#include "Defaults.h"

#include <QLatin1String>
#include <QStringView>

#include <optional>
#include <tuple>
#include <variant>

// Every key the app keeps in its settings domain, each named once with its
// type and the value it stands for when absent. Reads go through the strict
// readers of Defaults: a value stored in another form reads as none. The names
// are the stored file format: renaming one loses what users have saved.
namespace Settings {

// Which Defaults reader and writer a value type uses, and how its fallback is
// held so that every entry can be a constant.
template <typename T>
struct Form;

template <>
struct Form<QString>
{
    using Fallback = QStringView;
    static constexpr auto read = &Defaults::text;
    static constexpr auto write = &Defaults::setText;
    static QString make(Fallback f) { return f.toString(); }
};

template <>
struct Form<qint64>
{
    using Fallback = qint64;
    static constexpr auto read = &Defaults::integer;
    static constexpr auto write = &Defaults::setInteger;
    static qint64 make(Fallback f) { return f; }
};

template <>
struct Form<bool>
{
    using Fallback = bool;
    static constexpr auto read = &Defaults::boolean;
    static constexpr auto write = &Defaults::setBoolean;
    static bool make(Fallback f) { return f; }
};

template <>
struct Form<double>
{
    using Fallback = double;
    static constexpr auto read = &Defaults::number;
    static constexpr auto write = &Defaults::setNumber;
    static double make(Fallback f) { return f; }
};

// Lists and blobs fall back to empty.
template <>
struct Form<QByteArray>
{
    using Fallback = std::monostate;
    static constexpr auto read = &Defaults::data;
    static constexpr auto write = &Defaults::setData;
    static QByteArray make(Fallback) { return {}; }
};

template <>
struct Form<QStringList>
{
    using Fallback = std::monostate;
    static constexpr auto read = &Defaults::textList;
    static constexpr auto write = &Defaults::setTextList;
    static QStringList make(Fallback) { return {}; }
};

template <>
struct Form<Defaults::TextDictionary>
{
    using Fallback = std::monostate;
    static constexpr auto read = &Defaults::textDictionary;
    static constexpr auto write = &Defaults::setTextDictionary;
    static Defaults::TextDictionary make(Fallback) { return {}; }
};

template <typename T>
struct Key
{
    using Value = T;

    QLatin1String name;
    typename Form<T>::Fallback fallback{};

    // None when absent or stored in another form.
    std::optional<T> read(const Defaults &defaults) const { return (defaults.*Form<T>::read)(name); }
    // The stored value, else the fallback.
    T value(const Defaults &defaults) const { return read(defaults).value_or(Form<T>::make(fallback)); }
    T fallbackValue() const { return Form<T>::make(fallback); }
    // False when the file could not be written.
    bool write(Defaults &defaults, const T &value) const { return (defaults.*Form<T>::write)(name, value); }
    bool remove(Defaults &defaults) const { return defaults.remove(name); }
    bool isStored(const Defaults &defaults) const { return defaults.contains(name); }
};

// The chosen stop. Its platform and locality fall back to the default stop's
// only while no stop is stored.
inline constexpr Key<QString> stopID{QLatin1String("stopID"), u"cz_road:czbp_3dc10ec66314568285f8"};
inline constexpr Key<QString> stopName{QLatin1String("stopName"), u"Šumavská"};
inline constexpr Key<QString> platformCode{QLatin1String("platformCode"), u"A"};
inline constexpr Key<QString> platformType{QLatin1String("platformType")};
inline constexpr Key<QString> locality{QLatin1String("locality"), u"Praha"};
// Stop lists in their JSON form (StopSearchResult::storedList).
inline constexpr Key<QByteArray> additionalPlatforms{QLatin1String("additionalPlatforms")};
inline constexpr Key<QByteArray> history{QLatin1String("history")};
// Stop ID → IANA zone name, learnt from the service.
inline constexpr Key<Defaults::TextDictionary> timeZones{QLatin1String("timeZones")};
// Outside 2…8 reads as the fallback.
inline constexpr Key<qint64> boardRows{QLatin1String("boardRows"), 4};

// The board and the vehicles.
inline constexpr Key<qint64> boardSize{QLatin1String("boardSize"), 0};
inline constexpr Key<bool> boardOnDesktop{QLatin1String("boardOnDesktop"), false};
// The dragged origin: present only once the board was dragged; "boardY"
// absent then reads as 0.
inline constexpr Key<double> boardX{QLatin1String("boardX"), 0};
inline constexpr Key<double> boardY{QLatin1String("boardY"), 0};
// The screen the board was dragged to; absent for the primary one.
inline constexpr Key<QString> boardDisplay{QLatin1String("boardDisplay")};
inline constexpr Key<bool> showsVehicles{QLatin1String("showsVehicles"), true};
inline constexpr Key<bool> runsOnScreenEdge{QLatin1String("runsOnScreenEdge"), false};
inline constexpr Key<bool> cinemaMode{QLatin1String("cinemaMode"), false};

// The shell.
inline constexpr Key<bool> showInDock{QLatin1String("showInDock"), true};
inline constexpr Key<bool> welcomed{QLatin1String("welcomed"), false};
inline constexpr Key<bool> loginItemDefaulted{QLatin1String("loginItemDefaulted"), false};
// "cs", "en", or anything else for the system's language.
inline constexpr Key<QString> language{QLatin1String("language")};
// The language list the toolkit reads first, kept in step with "language".
inline constexpr Key<QStringList> preferredLanguages{QLatin1String("AppleLanguages")};
inline constexpr Key<QString> installID{QLatin1String("installID")};

// Keys earlier versions wrote; only ever removed.
inline constexpr Key<QString> formerTimeZone{QLatin1String("timeZone")};
inline constexpr Key<QString> formerTimeZoneStopID{QLatin1String("timeZoneStopID")};
inline constexpr Key<bool> sendCrashReports{QLatin1String("sendCrashReports")};

// Every entry, for whatever must see them all.
inline constexpr auto all = std::tie(stopID, stopName, platformCode, platformType, locality, additionalPlatforms, history,
                                     timeZones, boardRows, boardSize, boardOnDesktop, boardX, boardY, boardDisplay,
                                     showsVehicles, runsOnScreenEdge, cinemaMode, showInDock, welcomed,
                                     loginItemDefaulted, language, preferredLanguages, installID, formerTimeZone,
                                     formerTimeZoneStopID, sendCrashReports);

} // namespace Settings
