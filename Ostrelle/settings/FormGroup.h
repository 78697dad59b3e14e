#pragma once

#include <QWidget>

class QVBoxLayout;

// One section of the grouped settings form: rows on a rounded ground,
// separated by hairlines.
class FormGroup : public QWidget
{
    Q_OBJECT

public:
    explicit FormGroup(QWidget *parent = nullptr);

    // Adds a row; rows that are hidden take no room and get no line.
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_rows;
};
