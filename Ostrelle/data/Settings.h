#pragma once

#include "BoardContent.h"
#include "Defaults.h"
#include "InstallID.h"

#include <QLatin1String>
#include <QStringView>

#include <algorithm>
#include <concepts>
#include <limits>
#include <optional>
#include <tuple>
#include <variant>

// Every key the app keeps in its settings domain, each named once with its
// type and the value it stands for when absent. Reads go through the strict
// readers of Defaults: a value stored in another form reads as none. The names
// are the stored file format: renaming one loses what users have saved.
// A key with a check (a range, a test of the text) names it here once, and
// every reader, writer and control of that value takes it from the entry.
namespace Settings {

// What a stored whole number outside its key's range reads as.
enum class Outside { fallback, nearest };

// The whole numbers a key accepts.
struct Range
{
    qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 highest = std::numeric_limits<qint64>::max();
    Outside outside = Outside::fallback;

    constexpr bool contains(qint64 value) const { return value >= lowest && value <= highest; }
    constexpr qint64 clamped(qint64 value) const { return std::clamp(value, lowest, highest); }
    // None where a value outside reads as the fallback.
    constexpr std::optional<qint64> accepted(qint64 value) const
    {
        if (contains(value))
            return value;
        if (outside == Outside::nearest)
            return clamped(value);
        return std::nullopt;
    }
};

// Forms whose values are taken as stored.
struct Unchecked
{
    using Check = std::monostate;
    template<typename V>
    static std::optional<V> accepted(Check, V value)
    {
        return value;
    }
};

// Which Defaults reader and writer a value type uses, how its fallback is
// held so that every entry can be a constant, and what check an entry may
// carry.
template<typename T>
struct Form;

template<>
struct Form<QString>
{
    using Fallback = QStringView;
    // A text it refuses reads as none; absent, every text is taken.
    using Check = bool (*)(const QString &);
    static constexpr auto read = &Defaults::text;
    static constexpr auto write = &Defaults::setText;
    static QString make(Fallback f) { return f.toString(); }
    static std::optional<QString> accepted(Check check, QString value)
    {
        if (check && !check(value))
            return std::nullopt;
        return value;
    }
};

template<>
struct Form<qint64>
{
    using Fallback = qint64;
    using Check = Range;
    static constexpr auto read = &Defaults::integer;
    static constexpr auto write = &Defaults::setInteger;
    static qint64 make(Fallback f) { return f; }
    static std::optional<qint64> accepted(const Check &range, qint64 value) { return range.accepted(value); }
};

template<>
struct Form<bool> : Unchecked
{
    using Fallback = bool;
    static constexpr auto read = &Defaults::boolean;
    static constexpr auto write = &Defaults::setBoolean;
    static bool make(Fallback f) { return f; }
};

template<>
struct Form<double> : Unchecked
{
    using Fallback = double;
    static constexpr auto read = &Defaults::number;
    static constexpr auto write = &Defaults::setNumber;
    static double make(Fallback f) { return f; }
};

// Lists and blobs fall back to empty.
template<>
struct Form<QByteArray> : Unchecked
{
    using Fallback = std::monostate;
    static constexpr auto read = &Defaults::data;
    static constexpr auto write = &Defaults::setData;
    static QByteArray make(Fallback) { return {}; }
};

template<>
struct Form<QStringList> : Unchecked
{
    using Fallback = std::monostate;
    static constexpr auto read = &Defaults::textList;
    static constexpr auto write = &Defaults::setTextList;
    static QStringList make(Fallback) { return {}; }
};

template<>
struct Form<Defaults::TextDictionary> : Unchecked
{
    using Fallback = std::monostate;
    static constexpr auto read = &Defaults::textDictionary;
    static constexpr auto write = &Defaults::setTextDictionary;
    static Defaults::TextDictionary make(Fallback) { return {}; }
};

template<typename T>
struct Key
{
    using Value = T;

    QLatin1String name;
    typename Form<T>::Fallback fallback{};
    typename Form<T>::Check check{};

    // None when absent, stored in another form, or refused by the check; a
    // number outside a range that reads as the nearest end reads as that end.
    std::optional<T> read(const Defaults &defaults) const
    {
        std::optional<T> stored = (defaults.*Form<T>::read)(name);
        return stored ? Form<T>::accepted(check, std::move(*stored)) : std::nullopt;
    }
    // The stored value, else the fallback.
    T value(const Defaults &defaults) const { return read(defaults).value_or(Form<T>::make(fallback)); }
    T fallbackValue() const { return Form<T>::make(fallback); }
    // A number brought into the key's range, for whatever sets it.
    constexpr T clamped(T value) const requires std::same_as<T, qint64> { return check.clamped(value); }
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
// The rows the board can show; any other number reads as the fallback.
inline constexpr Key<qint64> boardRows{
    QLatin1String("boardRows"), 4, {BoardContent::minimumRowCount, BoardContent::maximumRowCount, Outside::fallback}};

// The board and the vehicles. The size is an index into small, medium and
// large; a number past either end reads as that end.
inline constexpr Key<qint64> boardSize{QLatin1String("boardSize"), 0, {0, 2, Outside::nearest}};
inline constexpr Key<bool> boardOnDesktop{QLatin1String("boardOnDesktop"), false};
// The dragged origin: present only once the board was dragged; "boardY"
// absent then reads as 0.
inline constexpr Key<double> boardX{QLatin1String("boardX"), 0};
inline constexpr Key<double> boardY{QLatin1String("boardY"), 0};
// The screen the board was dragged to; absent for the primary one.
inline constexpr Key<QString> boardDisplay{QLatin1String("boardDisplay")};
inline constexpr Key<bool> showsVehicles{QLatin1String("showsVehicles"), true};
inline constexpr Key<bool> runsOnScreenEdge{QLatin1String("runsOnScreenEdge"), false};
inline constexpr Key<bool> boardDimmed{QLatin1String("cinemaMode"), false};

// The shell.
inline constexpr Key<bool> showInTaskbar{QLatin1String("showInDock"), true};
inline constexpr Key<bool> welcomed{QLatin1String("welcomed"), false};
inline constexpr Key<bool> loginItemDefaulted{QLatin1String("loginItemDefaulted"), false};
// "cs", "en", or anything else for the system's language.
inline constexpr Key<QString> language{QLatin1String("language")};
// The language list read ahead of the system's, kept in step with "language".
inline constexpr Key<QStringList> preferredLanguages{QLatin1String("preferredLanguages")};
// Only a UUID in its 36-character form.
inline constexpr Key<QString> installID{QLatin1String("installID"), {}, &UsageCount::isCanonicalUUID};

// Keys earlier versions wrote; only ever removed (the language list once
// read first, to carry it over).
inline constexpr Key<QString> formerTimeZone{QLatin1String("timeZone")};
inline constexpr Key<QString> formerTimeZoneStopID{QLatin1String("timeZoneStopID")};
inline constexpr Key<bool> sendCrashReports{QLatin1String("sendCrashReports")};
inline constexpr Key<QStringList> formerPreferredLanguages{QLatin1String("AppleLanguages")};

// Every entry, for whatever must see them all.
inline constexpr auto all =
    std::tie(stopID, stopName, platformCode, platformType, locality, additionalPlatforms, history, timeZones, boardRows,
             boardSize, boardOnDesktop, boardX, boardY, boardDisplay, showsVehicles, runsOnScreenEdge, boardDimmed,
             showInTaskbar, welcomed, loginItemDefaulted, language, preferredLanguages, installID, formerTimeZone,
             formerTimeZoneStopID, sendCrashReports, formerPreferredLanguages);

} // namespace Settings
