#pragma once

#include "TextStyle.h"

#include <QWidget>

class QTextLayout;

// A text set in a TextStyle: wrapped at word boundaries to the widget's
// width, with the style's room between lines, in the style's palette role.
// Its height follows its width (heightForWidth).
class StyledText : public QWidget
{
    Q_OBJECT

public:
    StyledText(const QString &text, TextStyle style, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const TextStyle &style() const { return m_style; }
    void setStyle(TextStyle style);
    // Horizontal alignment of each line (left by default).
    void setAlignment(Qt::Alignment alignment);

    // Each line's rectangle as the text is set at `width` points.
    QList<QRectF> lineRects(double width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at `width` and returns its height.
    double layOut(QTextLayout &layout, double width) const;

    QString m_text;
    TextStyle m_style;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};
