#pragma once

#include "StopPickerModel.h"

#include <QWidget>

#include <memory>

class PickerKeyFilter;
class PickerRowList;
class PickerSearchField;
class PickerStatusArea;

// The stop picker on screen: the capsule search field, the status area and
// the list, over a StopPickerModel that it forwards the user's actions to.
// Its size is fixed by the inputs.
class StopPickerView : public QWidget
{
    Q_OBJECT

public:
    StopPickerView(StopPickerInputs inputs, StopPickerModel::Services services, QWidget *parent = nullptr);
    ~StopPickerView() override;

    StopPickerModel &model() const { return *m_model; }
    PickerSearchField &searchField() const { return *m_search; }
    PickerStatusArea &statusArea() const { return *m_status; }
    PickerRowList &list() const { return *m_list; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<StopPickerModel> m_model;
    PickerSearchField *m_search;
    PickerStatusArea *m_status;
    PickerRowList *m_list;
    std::unique_ptr<PickerKeyFilter> m_keys;
};
