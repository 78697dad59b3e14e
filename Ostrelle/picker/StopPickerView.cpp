/*
 * Builds the picker's widgets in one column and wires them to the model it owns. Edits in the
 * search field go to the model, whose signals come back to refresh the field, the list and the
 * status area. Showing the widget starts the model's work, and destroying it ends that work.
 */
#include "StopPickerView.h"

#include "PickerKeyFilter.h"
#include "PickerRowList.h"
#include "PickerSearchField.h"
#include "PickerStatusArea.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int margin = 14;
constexpr int spacing = 10;

} // namespace

StopPickerView::StopPickerView(StopPickerInputs inputs, StopPickerModel::Services services, QWidget *parent)
    : QWidget(parent)
{
    // Both values are read before inputs is moved into the model.
    const QSize size = inputs.size;
    const bool clearList = inputs.clearList;
    m_model = std::make_unique<StopPickerModel>(std::move(inputs), std::move(services));
    m_search = new PickerSearchField(this);
    m_status = new PickerStatusArea(*m_model, this);
    m_list = new PickerRowList(*m_model, clearList, this);

    setFixedSize(size);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, clearList ? 0 : margin);
    column->setSpacing(spacing);
    column->addWidget(m_search);
    column->addWidget(m_status);
    // The stretch gives the list whatever height the search field and status area leave.
    column->addWidget(m_list, 1);

    connect(m_search, &PickerSearchField::textEdited, m_model.get(), &StopPickerModel::setQuery);
    connect(m_model.get(), &StopPickerModel::queryChanged, m_search, &PickerSearchField::setText);
    connect(m_model.get(), &StopPickerModel::listChanged, m_list, &PickerRowList::refresh);
    connect(m_model.get(), &StopPickerModel::statusChanged, this, [this] {
        m_status->refresh();
        // The status area comes and goes with its content.
        m_status->setVisible(m_model->status() != PickerStatus{});
    });
    // Sets the first visibility by hand, since the connection above acts only on later changes.
    m_status->setVisible(m_model->status() != PickerStatus{});
    m_keys =
        std::make_unique<PickerKeyFilter>(*this, [this](StopPickerModel::Key key) { return m_model->handle(key); });
}

StopPickerView::~StopPickerView()
{
    // The key filter's callback uses m_model, so it goes first.
    m_keys.reset();
    m_model->disappear();
}

void StopPickerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
    m_search->edit().setFocus(Qt::OtherFocusReason);
}

void StopPickerView::keyPressEvent(QKeyEvent *event)
{
    // Escape counts only without modifiers, and is accepted even when no onClose is set, so it
    // does not travel on to the parent.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_model->close();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
