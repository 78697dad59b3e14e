#pragma once

#include "Binding.h"
#include "Defaults.h"
#include "L.h"
#include "Relauncher.h"
#include "Settings.h"
#include "SettingsActions.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QScrollArea;
class TabularNumber;

// The whole content of the settings window: one grouped form, 460 points
// wide and as tall as its rows, in four sections (board, vehicles, general,
// and a footer with the version and the phone-app link). Where the screen is
// too low for it, the first three scroll above the footer.
//
// Every control takes its value once, when the view is built, and writes
// only when the user changes it: building or showing the view writes
// nothing, and choosing the value a control already has writes nothing.
// Controls carry object names ("boardSize", "rowsUp", "showsVehicles", …)
// for assistive technologies and tests.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int formWidth = 460;
    // Between the window's edges and the sections.
    static constexpr int bodyMargin = 20;
    static constexpr int minimumRows = int(Settings::boardRows.check.lowest);
    static constexpr int maximumRows = int(Settings::boardRows.check.highest);

    // What the view uses besides the record.
    struct Services
    {
        Defaults defaults;     // where the language choice is kept
        Relauncher relauncher; // starts the new instance after a language change
        // Opening at login; none (a bare build) shows no row.
        std::optional<Binding<bool>> loginItem;
        std::function<void(const QUrl &)> openUrl;
        // The release's short version; none in a bare build.
        std::optional<QString> shortVersion;
        // The window manager under which the board cannot stay on the
        // desktop; none where it can.
        std::optional<QString> managerWithoutDesktopLevel = std::nullopt;

        // The real ones of this process.
        static Services system();
    };

    explicit SettingsView(SettingsActions actions, QWidget *parent = nullptr);
    SettingsView(SettingsActions actions, Services services, QWidget *parent = nullptr);

    // At most this tall: the sections scroll above the footer when they
    // need more.
    void setHeightLimit(int height);
    QScrollArea *scrollArea() const { return m_scroll; }

    // "Velbo <version>", or "Development build" without one.
    static QString version(const std::optional<QString> &shortVersion);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildBoardSection(QBoxLayout *form);
    void buildVehiclesSection(QBoxLayout *form);
    void buildGeneralSection(QBoxLayout *form);
    void buildFooter(QBoxLayout *form);
    void setRows(int rows);
    void setVehicles(bool shows);
    void setOnEdge(bool onEdge);
    void chooseLanguage(L::Choice choice);

    SettingsActions m_actions;
    Services m_services;
    // The view's own copies, taken once when it is built.
    bool m_isBoardMoved;
    int m_rows;
    L::Choice m_language;
    bool m_vehicles;
    bool m_onEdge;

    QScrollArea *m_scroll = nullptr;
    TabularNumber *m_rowsValue = nullptr;
    QWidget *m_rowsDown = nullptr;
    QWidget *m_rowsUp = nullptr;
    QWidget *m_positionRow = nullptr;
    QWidget *m_runAlong = nullptr;
};
