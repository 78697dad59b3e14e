/*
 * Encodes a text with libqrencode and draws the dark modules as filled squares. modules() makes
 * the matrix, the constructor keeps it, and paintEvent() hands it to the static paint(), which
 * needs no widget. An empty matrix draws nothing.
 */
#include "QRCodeView.h"

#include "QRCode_p.h"

#include <QPainter>
#include <QPainterPath>

QRCodeView::QRCodeView(Modules modules, QWidget *parent)
    : QWidget(parent)
    , m_modules(std::move(modules))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

QRCodeView::Modules QRCodeView::modules(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // Byte mode: the text is taken as it is, whatever characters it holds.
    const QRCodePrivate::Code code(QRcode_encodeData(
        int(utf8.size()), reinterpret_cast<const unsigned char *>(utf8.constData()), 0, QR_ECLEVEL_M));
    if (!code || code->width <= 0 || !code->data)
        return {};
    Modules rows;
    rows.reserve(code->width);
    for (int y = 0; y < code->width; ++y) {
        QList<bool> row;
        row.reserve(code->width);
        // The data holds one byte per module, row after row; only the lowest bit tells dark from
        // light, the others are the library's own flags.
        for (int x = 0; x < code->width; ++x)
            row.append((code->data[y * code->width + x] & 1) != 0);
        rows.append(std::move(row));
    }
    return rows;
}

void QRCodeView::paint(QPainter &painter, const Modules &modules, double side)
{
    const qsizetype n = modules.size();
    if (n == 0)
        return;
    const double cell = side / double(n);
    // One path for all modules: filled one by one with antialiasing, neighbours would show thin
    // seams wherever a cell's edge falls between pixels.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    for (qsizetype i = 0; i < n; ++i) {
        const QList<bool> &row = modules.at(i);
        for (qsizetype j = 0; j < row.size(); ++j) {
            if (row.at(j))
                path.addRect(QRectF(double(j) * cell, double(i) * cell, cell, cell));
        }
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, Qt::black);
    painter.restore();
}

void QRCodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_modules, std::min(width(), height()));
}
