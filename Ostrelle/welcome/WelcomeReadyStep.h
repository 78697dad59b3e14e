#pragma once

#include "Binding.h"
#include "Settings.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QToolButton;
class SegmentedControl;
class Stepper;
class TabularNumber;

// Step 3, the last of the onboarding: the board stands on the dock, three
// tips, and a card with the first settings: board size, rows shown and, in
// a packaged build, opening at login. Building it writes nothing; each
// control writes through its binding only when the user changes it.
class WelcomeReadyStep : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        Binding<int> boardSize;
        Binding<int> boardRows;
        QStringList boardSizeNames;
        std::optional<bool> opensAtLogin; // none: no login row
        std::function<void(bool)> setOpensAtLogin;
    };

    static constexpr int minRows = int(Settings::boardRows.check.lowest);
    static constexpr int maxRows = int(Settings::boardRows.check.highest);

    explicit WelcomeReadyStep(Inputs inputs, QWidget *parent = nullptr);

    int size() const { return m_size; }
    int rows() const { return m_rows; }

    // The card's controls, for the keyboard and for tests.
    QAbstractButton *sizeSegment(int index) const;
    QToolButton &fewerRows() const;
    QToolButton &moreRows() const;
    QCheckBox *loginSwitch() const { return m_login; }
    int dividers() const { return m_dividers; }

    static QString title();
    static QString lead();
    static QStringList tips();

private:
    void chooseSize(int index);
    void stepRows(int by);

    Inputs m_inputs;
    int m_size = 0;
    int m_rows = minRows;
    SegmentedControl *m_sizes;
    TabularNumber *m_rowsLabel;
    Stepper *m_stepper;
    QCheckBox *m_login = nullptr;
    int m_dividers = 0;
};
