/*
 * Builds the colour sets of the light and dark schemes, turns them into Qt palettes and back, and
 * asks the desktop portal which scheme the system prefers. A set reaches a window through applyTo,
 * which goes by way of toPalette and also covers the combo box pop-ups. The portal question in
 * SystemColorScheme runs asynchronously over the session bus: request tries ReadOne, then Read,
 * and settles for light when neither answers. Its callback runs from the event loop, and just
 * while the context object is alive.
 */
#include "WindowPalette.h"

#include "UiLog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

// Applied to the primary colour's alpha for disabled text; disabled placeholders take 0.8 of it,
// an opacity of 0.28.
constexpr double disabledOpacity = 0.35;

} // namespace

WindowPalette WindowPalette::light()
{
    WindowPalette p;
    p.scheme = Scheme::light;
    p.window = QColor(0xf2, 0xf2, 0xf4);
    p.primary = QColor(0x1d, 0x1d, 0x1f);
    p.secondary = QColor(0x1d, 0x1d, 0x1f, 170); // 4.5:1 also on the tinted grounds
    p.accent = QColor(9, 9, 9);
    p.onAccent = Qt::white;
    return p;
}

WindowPalette WindowPalette::dark()
{
    WindowPalette p;
    p.scheme = Scheme::dark;
    p.window = QColor(0x26, 0x26, 0x28);
    p.primary = QColor(0xf5, 0xf5, 0xf7);
    p.secondary = QColor(0xf5, 0xf5, 0xf7, 150);
    p.accent = Qt::white;
    p.onAccent = Qt::black;
    return p;
}

WindowPalette WindowPalette::forScheme(Scheme scheme)
{
    return scheme == Scheme::dark ? dark() : light();
}

// Reads the palette's current colour group. For a widget's palette that group follows the widget's
// state, so a disabled widget yields the faded text colours that toPalette stored.
WindowPalette WindowPalette::of(const QPalette &palette)
{
    WindowPalette p;
    p.window = palette.color(QPalette::Window);
    p.primary = palette.color(QPalette::WindowText);
    p.secondary = palette.color(QPalette::PlaceholderText);
    p.accent = palette.color(QPalette::Highlight);
    p.onAccent = palette.color(QPalette::HighlightedText);
    // The scheme is inferred from the ground alone: light()'s window has a lightness of about 0.95
    // and dark()'s about 0.15, well to either side of the limit.
    p.scheme = p.window.lightnessF() < 0.5 ? Scheme::dark : Scheme::light;
    return p;
}

WindowPalette WindowPalette::of(const QWidget &widget)
{
    return of(widget.palette());
}

QPalette WindowPalette::toPalette() const
{
    QPalette p;
    // Setting Inactive like Active keeps the colours steady when the window loses focus. The
    // Disabled group gets the full colours first, so the fading below has to come after this loop.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, window);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::WindowText, primary);
        p.setColor(group, QPalette::Text, primary);
        p.setColor(group, QPalette::ButtonText, primary);
        p.setColor(group, QPalette::PlaceholderText, secondary);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, onAccent);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, primary);
    }
    // Disabled controls fade their text and symbols, in both schemes.
    const QColor faded = primaryAt(disabledOpacity);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, faded);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, primaryAt(disabledOpacity * 0.8));
    return p;
}

void WindowPalette::applyTo(QWidget &window) const
{
    const QPalette palette = toPalette();
    window.setPalette(palette);
    // Without this a widget that is not a top-level window would leave its Window colour
    // unpainted.
    window.setAutoFillBackground(true);
    // Pop-ups are windows of their own, which a palette does not reach:
    // the lists of the window's pop-up pickers take it here.
    for (QComboBox *picker : window.findChildren<QComboBox *>()) {
        // Asking for the view also creates the pop-up if it was not there yet. Pickers added to
        // the window later need another applyTo.
        QWidget *popup = picker->view()->window();
        if (popup != &window)
            popup->setPalette(palette);
    }
    window.update();
}

QColor WindowPalette::primaryAt(double opacity) const
{
    return withOpacity(primary, opacity);
}

QColor WindowPalette::withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * opacity));
    return colour;
}

namespace SystemColorScheme {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// ReadOne answers a variant; the older Read wraps it once more.
QVariant unwrap(QVariant value)
{
    // The exact type is checked so that just real D-Bus wrappers are peeled. A Read answer of 1
    // takes two rounds, a ReadOne answer one; the bound of three ends the loop on deeper nesting,
    // and what is still wrapped then fails the number conversion.
    for (int depth = 0; depth < 3 && value.canConvert<QDBusVariant>()
                        && value.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

// Calls done later with the first reply argument, or with nullopt when there is no bus, an error,
// an empty reply or no answer within 2000 ms. If the context is destroyed first, done is not
// called.
void call(QObject *context, const QString &method, std::function<void(std::optional<QVariant>)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Still later, as an answer would come.
        QMetaObject::invokeMethod(context, [done = std::move(done)] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    message << appearance << colorScheme;
    // The context is the watcher's parent as well as the receiver, so destroying it ends the wait
    // too.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 2000), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher *w) {
                         // The watcher is still emitting its signal here, so it may not be deleted
                         // at once.
                         w->deleteLater();
                         const QDBusMessage reply = w->reply();
                         if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                             qCDebug(lcPalette) << "no portal answer:" << reply.errorMessage();
                             done(std::nullopt);
                             return;
                         }
                         done(reply.arguments().constFirst());
                     });
}

} // namespace

WindowPalette::Scheme fromPortalValue(const QVariant &value)
{
    const QVariant inner = unwrap(value);
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    // toUInt would accept the string "1", so strings are refused by type. Of the numbers, 1 means
    // dark; 0, 2 and others give light.
    if (!ok || inner.typeId() == QMetaType::QString)
        return WindowPalette::Scheme::light;
    return number == 1 ? WindowPalette::Scheme::dark : WindowPalette::Scheme::light;
}

void request(QObject *context, std::function<void(WindowPalette::Scheme)> done)
{
    // The guard lets the callbacks see that the context has gone before they use it or start a
    // second call.
    const QPointer<QObject> guard(context);
    auto finish = [guard, done](std::optional<QVariant> value) {
        if (guard)
            done(value ? fromPortalValue(*value) : WindowPalette::Scheme::light);
    };
    // Older portals lack ReadOne; they still answer Read.
    call(context, QStringLiteral("ReadOne"), [context, guard, finish](std::optional<QVariant> value) {
        // Read is tried only when ReadOne gave no value at all; a value of an unexpected type goes
        // straight to fromPortalValue. Two timeouts in a row delay the answer by about four
        // seconds.
        if (value || !guard) {
            finish(value);
            return;
        }
        call(context, QStringLiteral("Read"), finish);
    });
}

} // namespace SystemColorScheme
