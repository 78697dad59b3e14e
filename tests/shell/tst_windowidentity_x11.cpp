// The application's identity as a window manager and a reader see it, on a
// private X server, in both languages: every window and dialog the shell
// shows (onboarding through its four steps, settings, stop picker, board,
// notice, move offer and its failure) carries its own title or "Velbo"
// (never the executable's name, never a suffix), the drawn application icon
// in its icon property, and no text that names another platform's parts.

#include "AppDelegate.h"
#include "AppIdentity.h"
#include "Defaults.h"
#include "FakeActivityObserver.h"
#include "L.h"
#include "MoveOffer.h"
#include "Notice.h"
#include "Settings.h"
#include "SettingsWindow.h"
#include "StopPickerWindow.h"
#include "StyledText.h"
#include "WelcomeIntroStep.h"
#include "WelcomeView.h"
#include "WelcomeWindow.h"
#include "WorkProgress.h"
#include "X11Probe.h"
#include "X11TestServer.h"

#include "StoreFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace StoreFixture;

namespace {

X11TestServer *server = nullptr;

// The other platform's words as its texts had them (case matters: "Aplikací"
// named that platform's folder, "aplikací" is a common noun).
const QRegularExpression otherPlatform(
    QStringLiteral(R"(\bMac\b|\bMacu\b|\bDock|menu bar|řádku nabídek|Finder|Applications(?! Folder)|Aplikac)"));

QString iconFile(int side)
{
    return QStringLiteral(VELBO_SOURCE_DIR "/Resources/icons/hicolor/%1x%1/apps/%2.png")
        .arg(side)
        .arg(QStringLiteral("app.velbo.quay"));
}

// Every text a reader meets in `window`: its title, labels, buttons, styled
// texts, choices, placeholders, tool tips and spoken names.
QStringList textsOf(QWidget *window)
{
    QStringList texts{window->windowTitle()};
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
        if (const auto *label = qobject_cast<QLabel *>(widget))
            texts << label->text();
        if (const auto *button = qobject_cast<QAbstractButton *>(widget))
            texts << button->text();
        if (const auto *styled = qobject_cast<StyledText *>(widget))
            texts << styled->text();
        if (const auto *line = qobject_cast<QLineEdit *>(widget))
            texts << line->placeholderText();
        if (const auto *box = qobject_cast<QComboBox *>(widget)) {
            for (int i = 0; i < box->count(); ++i)
                texts << box->itemText(i);
        }
    }
    texts.removeAll(QString());
    return texts;
}

QByteArray windowProperty(const X11Probe &x11, xcb_window_t window, const char *name, xcb_atom_t type)
{
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(x11.connection(), 0, window, x11.atom(name), type, 0, 4 * 1024 * 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(x11.connection(), cookie, nullptr);
    if (!reply)
        return {};
    const QByteArray bytes(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    return bytes;
}

// _NET_WM_ICON's pictures by side: width, height, then ARGB pixels, repeated.
QMap<int, QImage> windowIcons(const X11Probe &x11, xcb_window_t window)
{
    const QByteArray bytes = windowProperty(x11, window, "_NET_WM_ICON", XCB_ATOM_CARDINAL);
    const auto *values = reinterpret_cast<const quint32 *>(bytes.constData());
    const qsizetype count = bytes.size() / qsizetype(sizeof(quint32));
    QMap<int, QImage> icons;
    for (qsizetype at = 0; at + 2 <= count;) {
        const int width = int(values[at]);
        const int height = int(values[at + 1]);
        at += 2;
        if (width <= 0 || height <= 0 || at + qsizetype(width) * height > count)
            break;
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, values[at + qsizetype(y) * width + x]);
        }
        at += qsizetype(width) * height;
        icons.insert(width, image);
    }
    return icons;
}

// The same picture, allowing for premultiplication's rounding.
bool samePicture(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row);
            const QRgb q = y.pixel(column, row);
            if (qAbs(qAlpha(p) - qAlpha(q)) > 2)
                return false;
            if (qAlpha(p) > 32
                && (qAbs(qRed(p) - qRed(q)) > 4 || qAbs(qGreen(p) - qGreen(q)) > 4 || qAbs(qBlue(p) - qBlue(q)) > 4))
                return false;
        }
    }
    return true;
}

} // namespace

class TestWindowIdentityX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void windowsAndDialogs_data();
    void windowsAndDialogs();
    void introFallsBackToTheApplicationIcon();
};

void TestWindowIdentityX11::initTestCase()
{
    if (!server) {
        VELBO_REQUIRE_PROGRAM("Xvfb");
        QFAIL("the private X server did not start");
    }
    AppIdentity::setUpApplication();
}

void TestWindowIdentityX11::cleanup()
{
    L::overrideForTesting(std::nullopt);
}

void TestWindowIdentityX11::windowsAndDialogs_data()
{
    QTest::addColumn<bool>("czech");
    QTest::newRow("English") << false;
    QTest::newRow("Czech") << true;
}

void TestWindowIdentityX11::windowsAndDialogs()
{
    QFETCH(bool, czech);
    L::overrideForTesting(czech);
    const X11Probe x11(server->display());
    QVERIFY(x11.isConnected());

    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // A board dragged away: the settings offer to put it back.
    Defaults defaults = Defaults::standard();
    QVERIFY(Settings::boardX.write(defaults, 200) && Settings::boardY.write(defaults, 40));
    FakeService service;
    AppDelegate::Options options;
    options.client = service.client();
    options.makeActivityObserver = [] { return std::make_unique<FakeActivityObserver>(); };
    AppDelegate delegate(LaunchOptions{}, std::move(options));
    delegate.applicationDidFinishLaunching();
    // The rest of the start-up, the onboarding among it, follows the first frame.
    QTRY_VERIFY_WITH_TIMEOUT(delegate.isLaunched(), WorkProgress::hungMs);
    delegate.showSettings();
    delegate.chooseStop();
    Notice::show(L::pick(QStringLiteral("Máte nejnovější verzi"), QStringLiteral("You're up to date")),
                 QStringLiteral("Velbo 1.0"));
    MoveOffer::Services moveServices;
    moveServices.where = {}; // no release folder: the move fails at once
    MoveOffer move({}, moveServices);
    move.offerMove(AppLocation::Misplaced::downloads, [] {});
    QPointer<QMessageBox> offer = move.offer();
    QVERIFY(offer);
    QVERIFY(QTest::qWaitForWindowExposed(offer));
    QStringList texts = textsOf(offer);
    move.moveNow();
    QVERIFY(move.failure());

    WelcomeWindow *welcome = delegate.welcomeWindow();
    QVERIFY(welcome && welcome->view());
    QList<QWidget *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            windows.append(widget);
    }
    QVERIFY(windows.contains(welcome));
    QVERIFY(windows.contains(delegate.settingsWindow()));
    QVERIFY(windows.contains(delegate.pickerWindow()));
    QVERIFY(windows.contains(move.failure()));
    QVERIFY2(windows.size() >= 6, qPrintable(QString::number(windows.size())));

    const QImage icon48(iconFile(48));
    QVERIFY(!icon48.isNull());
    for (QWidget *window : std::as_const(windows)) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const xcb_window_t id = xcb_window_t(window->winId());
        const QString name = QString::fromUtf8(windowProperty(x11, id, "_NET_WM_NAME", x11.atom("UTF8_STRING")));
        const QString own = window->windowTitle();
        // Its own title as it stands, or the application's name.
        QCOMPARE(name, own.isEmpty() ? QStringLiteral("Velbo") : own);
        const QMap<int, QImage> icons = windowIcons(x11, id);
        QVERIFY2(icons.contains(16) && icons.contains(48), qPrintable(name));
        QVERIFY2(icons.lastKey() <= 128, qPrintable(name));
        QVERIFY2(samePicture(icons.value(48), icon48), qPrintable(name));
        if (window != welcome)
            texts << textsOf(window);
    }

    // The onboarding, step by step.
    WelcomeView &view = *welcome->view();
    for (int step = 0; step < WelcomeView::stepCount; ++step) {
        QTRY_VERIFY_WITH_TIMEOUT(!view.isSliding(), WorkProgress::hungMs);
        QCOMPARE(view.step(), step);
        texts << textsOf(welcome);
        view.go(1);
    }
    QVERIFY(texts.contains(WelcomeIntroStep::title()));
    QVERIFY(texts.contains(delegate.settingsWindow()->windowTitle()));
    QVERIFY(texts.contains(L::pick(QStringLiteral("Umístění"), QStringLiteral("Position"))));
    for (const QString &text : std::as_const(texts))
        QVERIFY2(!otherPlatform.match(text).hasMatch(), qPrintable(text));

    const QList<QMessageBox *> notices = Notice::open();
    for (QMessageBox *box : notices)
        box->close();
    delete move.failure();
}

void TestWindowIdentityX11::introFallsBackToTheApplicationIcon()
{
    // No icon file in the resource folder: the application's icon, which is
    // the drawn one.
    QTemporaryDir empty;
    const QImage fallback = WelcomeIntroStep::icon(empty.path());
    QVERIFY(!fallback.isNull());
    QVERIFY(samePicture(fallback, QImage(iconFile(128))));
}

int main(int argc, char **argv)
{
    return runOnPrivateServer<TestWindowIdentityX11, QApplication>(argc, argv, QSize(1280, 800), server);
}

#include "tst_windowidentity_x11.moc"
