#pragma once

#include "StopPickerModel.h"
#include "WindowPalette.h"

#include <QWidget>

#include <memory>

class StopPickerModeButton;
class StopPickerView;

// The "Choose Stop" window: a 28-point header row with the mode button at
// its trailing end, over the picker. Built once; every showing puts a fresh
// picker in it. Closing only hides it.
class StopPickerWindow : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize viewSize{420, 440};
    static constexpr int headerHeight = 28;

    explicit StopPickerWindow(QWidget *parent = nullptr);
    ~StopPickerWindow() override;

    // Replaces the picker with a new one built from these values; the
    // header's button drives the same mode object.
    StopPickerView &present(StopPickerInputs inputs, StopPickerModel::Services services);

    StopPickerView *view() const { return m_view; }
    StopPickerModeButton *modeButton() const { return m_modeButton; }

    // Draws in this scheme from now on, whatever the desktop prefers.
    void setScheme(WindowPalette::Scheme scheme);
    // Takes the desktop's light or dark choice when it answers.
    void followSystemScheme();

    // Centred on the screen's free area.
    void centre();

private:
    QWidget *m_header;
    StopPickerModeButton *m_modeButton = nullptr;
    StopPickerView *m_view = nullptr;
    bool m_fixedScheme = false;
};
