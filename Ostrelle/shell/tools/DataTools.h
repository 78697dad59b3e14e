#pragma once

#include "DepartureStore.h"
#include "DockGeometry.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The command-line tools that ask the departures service and print what it
// answers: a train-family check, a nearby-platforms query and a dump of the
// live board. They run from the event loop while the application starts,
// and the first to finish ends the process with status 0.
class DataTools : public QObject
{
    Q_OBJECT

public:
    // The railway station of the train check.
    static const QString trainTestStopID;

    // Which tools the command line asks for.
    struct Queue
    {
        bool trainTest = false;
        std::optional<std::pair<double, double>> nearby; // latitude, longitude
        bool dump = false;

        // A query tool only reads: the start-up must then change nothing
        // that belongs to the user (first-run decisions included).
        bool any() const { return trainTest || nearby || dump; }
    };

    struct Services
    {
        DepartureStore::Client client;                              // the service
        std::function<std::unique_ptr<DepartureStore>()> makeStore; // a fresh store on the saved settings
        std::function<std::optional<DockGeometry>()> dockGeometry;
        Clock *clock = nullptr; // what the dump takes as now; the system clock when absent. Not owned.
        std::function<void(const QString &)> printLine;
        std::function<void()> finish; // ends the process, status 0
    };

    explicit DataTools(Services services, QObject *parent = nullptr);
    ~DataTools() override;

    // Starts each queued tool from the event loop.
    void enqueue(const Queue &queue);

    void runTrainTest();
    void runNearby(double latitude, double longitude);
    void runDump();

    // The printed lines.
    static QString trainLine(const Departure &departure);
    static QString nearbyLine(const StopSearchResult &platform);
    static QString dumpHeader(const DepartureStore &store);
    static QString dumpLine(const Departure &departure, const QDateTime &now);
    static QString dockLine(const DockGeometry &geometry);
    // A double as its shortest round-trip text, always with a fraction or
    // exponent: 12.0, 0.5, 1e+16.
    static QString decimalText(double value);
    // "(x, y, width, height)" in decimal texts.
    static QString rectText(const QRectF &rect);

private:
    void print(const QString &line);
    void finish();

    Services m_services;
    VelboAPI::Request m_trainRequest;
    VelboAPI::Request m_nearbyRequest;
    std::unique_ptr<DepartureStore> m_dumpStore;
    bool m_finished = false;
};
