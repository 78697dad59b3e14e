#pragma once

#include <QObject>

// Whether the stop picker picks the board's one platform (off) or puts
// several platforms on one board (on). One object is shared by the picker
// and its mode button, so the button's change reaches the rows at once.
class StopPickerMode : public QObject
{
    Q_OBJECT

public:
    explicit StopPickerMode(bool selectsMany = false, QObject *parent = nullptr)
        : QObject(parent)
        , m_selectsMany(selectsMany)
    {
    }

    bool selectsMany() const { return m_selectsMany; }
    void setSelectsMany(bool selectsMany)
    {
        if (selectsMany == m_selectsMany)
            return;
        m_selectsMany = selectsMany;
        Q_EMIT selectsManyChanged(selectsMany);
    }
    void toggle() { setSelectsMany(!m_selectsMany); }

Q_SIGNALS:
    void selectsManyChanged(bool selectsMany);

private:
    bool m_selectsMany;
};
