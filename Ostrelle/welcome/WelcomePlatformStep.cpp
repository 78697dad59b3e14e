/*
 * Builds a page with a heading over two columns: a live board preview with a hint on the left, the
 * stop picker in a rounded frame on the right. A pick goes out first as the picked signal and then
 * to the caller's onPick. On each resize the page works out the height left under the heading and
 * hands it to the frame, which gives itself and the picker that same height and cuts its rounded
 * mask anew.
 */
#include "WelcomePlatformStep.h"

#include "BoardPreview.h"
#include "L.h"
#include "PickerRowList.h"
#include "StopPickerMode.h"
#include "StopPickerView.h"
#include "StyledText.h"
#include "WindowPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr double pickerRadius = 18;
constexpr double groundTint = 0.04; // the picker's rounded ground
constexpr int columnSpacing = 14;

// The picker's rounded ground and outline; the picker is clipped to it.
class PickerFrame : public QWidget
{
public:
    explicit PickerFrame(QWidget *parent)
        : QWidget(parent)
    {
    }

    // Call once, before setHeight, which looks the picker up in the layout made here. The frame
    // copies the picker's size at this moment, so the picker must have its size by then.
    void hold(QWidget *picker)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(picker);
        setFixedSize(picker->size());
    }

    // Frame and picker both have a fixed height and have to change together, or the picker would
    // be cut off or leave bare ground below it.
    void setHeight(int height)
    {
        if (height == this->height())
            return;
        setFixedHeight(height);
        if (QWidget *picker = layout()->itemAt(0)->widget())
            picker->setFixedHeight(height);
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), pickerRadius, pickerRadius);
        // A mask also clips child widgets, which painting a rounded shape alone would not do. It
        // works in whole pixels, so the smooth edge comes from the antialiased painting.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const WindowPalette colours = WindowPalette::of(*this);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), pickerRadius, pickerRadius);
        painter.fillPath(shape, colours.primaryAt(groundTint));
        QPainterPath inner;
        // Half a pixel inwards, a pen 1 wide lies wholly inside the widget; the radius shrinks to
        // 17.5 to keep the curve parallel to the ground's edge.
        inner.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), pickerRadius - 0.5, pickerRadius - 0.5);
        painter.setPen(QPen(colours.primaryAt(0.08), 1));
        painter.drawPath(inner);
    }
};

} // namespace

QString WelcomePlatformStep::title()
{
    return L::pick(QStringLiteral("Vyberte zastávku"), QStringLiteral("Pick your stop"));
}

QString WelcomePlatformStep::hint()
{
    return L::pick(QStringLiteral("Tahle tabule bude na vašem panelu. Zastávku můžete kdykoli změnit přímo na tabuli "
                                  "nebo šipkou Velbo v oznamovací oblasti."),
                   QStringLiteral("This board will sit on your panel. You can switch stops anytime, right from the "
                                  "board or from the Velbo arrow in the tray."));
}

WelcomePlatformStep::WelcomePlatformStep(Inputs inputs, Clock &clock, StopPickerModel::Services pickerServices,
                                         QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    m_heading = new StyledText(title(), velboHeading(44), this);
    column->addWidget(m_heading);

    auto *row = new QHBoxLayout;
    row->setSpacing(22);
    column->addLayout(row);
    column->addStretch(1);

    auto *left = new QVBoxLayout;
    left->setSpacing(14);
    m_preview = new BoardPreview(inputs.board, clock, this);
    left->addWidget(m_preview);
    TextStyle hintStyle = velboLead(12);
    hintStyle.lineSpacing = 2;
    auto *hintText = new StyledText(hint(), hintStyle, this);
    hintText->setFixedWidth(290);
    left->addWidget(hintText);
    left->addStretch(1);
    row->addLayout(left);

    StopPickerInputs picker;
    if (inputs.pickedID)
        picker.currentIDs = {*inputs.pickedID};
    picker.history = inputs.history;
    picker.size = pickerSize;
    picker.asksForLocationOnAppear = false;
    picker.clearList = true;
    picker.showsHistory = false;
    // The callback is copied into the lambda because the inputs parameter is gone once the
    // constructor returns.
    picker.onPick = [this, onPick = inputs.onPick](const StopSearchResult &result) {
        // The step's owner keeps the pick for a return to this page, then the shell takes it.
        Q_EMIT picked(result.id);
        if (onPick)
            onPick(result);
    };
    picker.mode = std::make_shared<StopPickerMode>(false);
    picker.limit = 4;
    auto *frame = new PickerFrame(this);
    m_frame = frame;
    m_picker = new StopPickerView(std::move(picker), std::move(pickerServices), frame);
    // The same tint as the frame's ground, so the two must change together.
    m_picker->list().setFadeTint(groundTint);
    frame->hold(m_picker);
    row->addWidget(frame, 0, Qt::AlignTop);
    row->addStretch(1);
}

void WelcomePlatformStep::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A page shorter than usual takes the height off the picker's list
    // rather than letting the picker run past the page.
    const int room = height() - m_heading->sizeHint().height() - columnSpacing;
    // A room of 300 gives 300, a room of 500 stops at 330, and a room of 200 is raised to 240, so
    // the picker then runs 40 past the page. The cast holds because the constructor stores a
    // PickerFrame in m_frame.
    static_cast<PickerFrame *>(m_frame)->setHeight(std::clamp(room, pickerLeast, pickerSize.height()));
}
