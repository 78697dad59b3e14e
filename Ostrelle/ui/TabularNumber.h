#pragma once

#include <QLabel>

// A number drawn with tabular digits: every digit in a cell as wide as the
// widest digit of the font, so a count does not shift as it changes. Inter
// has no tabular figures the font engine here can switch on.
class TabularNumber : public QLabel
{
    Q_OBJECT

public:
    explicit TabularNumber(int value, QWidget *parent = nullptr);

    void setValue(int value);
    // The widest digit of `font`: one cell.
    static double cellWidth(const QFont &font);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
