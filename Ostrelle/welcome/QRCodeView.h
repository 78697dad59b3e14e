#pragma once

#include <QList>
#include <QString>
#include <QWidget>

// A QR code drawn from its matrix of modules, edge to edge in the widget's
// smaller side; the white margin comes from whatever holds it.
class QRCodeView : public QWidget
{
    Q_OBJECT

public:
    // Rows from the top, each from the left; true is a dark module.
    using Modules = QList<QList<bool>>;

    explicit QRCodeView(Modules modules, QWidget *parent = nullptr);

    // The matrix of `text` (as UTF-8) at error-correction level M; empty when
    // it cannot be made.
    static Modules modules(const QString &text);

    const Modules &matrix() const { return m_modules; }

    // Paints the matrix into a square of side `side` at the painter's origin.
    static void paint(class QPainter &painter, const Modules &modules, double side);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Modules m_modules;
};
