#pragma once

#include <QHash>
#include <QScrollArea>
#include <QString>

class PickerRow;
class StopPickerModel;

// The picker's list: one row per shown platform, rows reused by platform
// identifier (and those left over for new platforms), the highlighted row scrolled into view. With `fades` the last
// tenth of the list fades into the window.
class PickerRowList : public QScrollArea
{
    Q_OBJECT

public:
    PickerRowList(StopPickerModel &model, bool fades, QWidget *parent = nullptr);

    // Shows the model's list as it is now.
    void refresh();
    // The rows in list order.
    QList<PickerRow *> rows() const { return m_order; }
    PickerRow *row(const QString &id) const { return m_rows.value(id); }
    // The picker lies on a tint of the primary colour at this opacity: the
    // fading end of the list fades into that.
    void setFadeTint(double primaryOpacity);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutRows();
    void scrollToHighlight();

    StopPickerModel &m_model;
    QWidget *m_content;
    QWidget *m_fade = nullptr;
    QHash<QString, PickerRow *> m_rows;
    QList<PickerRow *> m_order;
    // Rows whose platform left the list, hidden, for the next new platforms.
    QList<PickerRow *> m_spare;
};
