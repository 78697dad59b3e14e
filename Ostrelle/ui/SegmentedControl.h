#pragma once

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

class QButtonGroup;

// One joined control of a few exclusive segments, as the size choice is
// drawn: a tinted capsule track with the chosen segment raised on it and
// hairlines between the others. Colours from the window's palette; each
// segment takes the keyboard focus on its own and shows the focus ring.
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

private:
    QButtonGroup *m_group;
};
