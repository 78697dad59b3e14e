/*
 * Keeps one fixed-size window whose header stays while the mode button and the picker below it are
 * replaced on each presentation. Both are given the same mode object, so the button and the picker
 * agree. Colours start light and change when a scheme is set or the desktop answers.
 */
#include "StopPickerWindow.h"

#include "L.h"
#include "StopPickerModeButton.h"
#include "StopPickerView.h"
#include "WindowPlacement.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

StopPickerWindow::StopPickerWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_header(new QWidget(this))
{
    setWindowTitle(L::pick(QStringLiteral("Vybrat zastávku"), QStringLiteral("Choose Stop")));
    setFixedSize(viewSize.width(), viewSize.height() + headerHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header->setFixedHeight(headerHeight);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    column->addWidget(m_header);
    column->addStretch(1);
    WindowPalette::light().applyTo(*this);
}

StopPickerWindow::~StopPickerWindow() = default;

StopPickerView &StopPickerWindow::present(StopPickerInputs inputs, StopPickerModel::Services services)
{
    // Must come before the button is made, or it and the view would not share one mode.
    if (!inputs.mode)
        inputs.mode = std::make_shared<StopPickerMode>();
    auto mode = inputs.mode;
    delete m_modeButton;
    m_modeButton = new StopPickerModeButton(mode, m_header);
    m_header->layout()->addWidget(m_modeButton);

    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    if (m_view) {
        layout->removeWidget(m_view);
        delete m_view;
    }
    // Overrides the caller's size: 440 for the view plus 28 for the header fills the window's 468.
    inputs.size = viewSize;
    m_view = new StopPickerView(std::move(inputs), std::move(services), this);
    // Index 1 lies between the header and the trailing stretch.
    layout->insertWidget(1, m_view);
    // Qt does not show a child added to a visible parent by itself; in a hidden window it appears
    // with the window.
    if (isVisible())
        m_view->show();
    return *m_view;
}

void StopPickerWindow::setScheme(WindowPalette::Scheme scheme)
{
    m_fixedScheme = true;
    WindowPalette::forScheme(scheme).applyTo(*this);
}

void StopPickerWindow::followSystemScheme()
{
    SystemColorScheme::request(this, [this](WindowPalette::Scheme scheme) {
        // Checked when the answer arrives, so a scheme set in the meantime wins.
        if (!m_fixedScheme)
            WindowPalette::forScheme(scheme).applyTo(*this);
    });
}

void StopPickerWindow::centre()
{
    WindowPlacement::centre(*this);
}
