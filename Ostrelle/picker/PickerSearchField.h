#pragma once

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;

// The picker's capsule search field: a magnifying glass, a plain one-line
// text field and, while there is any text, a clear button. The capsule's
// outline shows the focus in the accent colour.
class PickerSearchField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 36;

    explicit PickerSearchField(QWidget *parent = nullptr);

    QLineEdit &edit() const { return *m_edit; }
    QAbstractButton &clearButton() const { return *m_clear; }
    // Shows the text without sending it back as a user's change.
    void setText(const QString &text);

Q_SIGNALS:
    void textEdited(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clear();

    QLineEdit *m_edit;
    QAbstractButton *m_clear;
};
