#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

// One joined control of a few exclusive segments, as the size choice is
// drawn: a tinted capsule track with the chosen segment raised on it and
// hairlines between the others. Colours from the window's palette. Like a
// group of radio buttons it is one stop of the Tab chain, on the chosen
// segment; the arrow keys choose the one beside it.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(const QStringList &titles, QWidget *parent = nullptr);

    int count() const;
    QAbstractButton *segment(int index) const;
    int currentIndex() const;
    // Shows `index` as chosen without telling anyone (a value changed elsewhere).
    void setCurrentIndex(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // The user chose a segment, also the one already chosen.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Only the chosen segment (the first while none is) takes Tab.
    void keepOneTabStop();

    QButtonGroup *m_group;
};
