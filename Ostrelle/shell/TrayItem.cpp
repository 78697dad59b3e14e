#include "TrayItem.h"

#include "AppIconEngine.h"
#include "AppIdentity.h"
#include "DataTools.h"
#include "MenuLook.h"
#include "TrayGlyph.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QWidgetAction>

namespace {

// The tram symbol on a 16-unit grid: a car body with two windows, the
// pantograph and the wheels.
QPainterPath tramPath()
{
    QPainterPath body;
    body.addRoundedRect(QRectF(3, 4.5, 10, 8.5), 2, 2);
    QPainterPath windows;
    windows.addRoundedRect(QRectF(4.5, 6, 3, 3), 0.6, 0.6);
    windows.addRoundedRect(QRectF(8.5, 6, 3, 3), 0.6, 0.6);
    QPainterPath lamps;
    lamps.addEllipse(QPointF(5.3, 11), 0.8, 0.8);
    lamps.addEllipse(QPointF(10.7, 11), 0.8, 0.8);
    QPainterPath path = body.subtracted(windows).subtracted(lamps);
    QPainterPath pole;
    pole.addRect(QRectF(7.4, 2, 1.2, 2.6));
    pole.addRect(QRectF(5, 1.2, 6, 1.1));
    path = path.united(pole);
    QPainterPath wheels;
    wheels.addEllipse(QPointF(5.5, 14), 1.1, 1.1);
    wheels.addEllipse(QPointF(10.5, 14), 1.1, 1.1);
    return path.united(wheels);
}

// The menu, with the style options of its items open to its lines of
// information.
class TrayMenu : public QMenu
{
public:
    using QMenu::initStyleOption;
};

// A line of information (the stop, the next departure): drawn as the style
// draws an item that can be chosen, so in the menu's text colour, but never
// highlighted and never taken by a click.
class InformationLine : public QWidget
{
public:
    InformationLine(const QAction &action, QWidget *parent)
        : QWidget(parent)
        , m_action(action)
    {
        // The pointer's moves reach the menu, which then highlights nothing.
        setMouseTracking(true);
    }

    QSize sizeHint() const override
    {
        // As the menu sizes its own items.
        const QStyleOptionMenuItem option = styleOption();
        const QSize text(
            option.fontMetrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, option.text).width(),
            option.fontMetrics.height());
        return style()->sizeFromContents(QStyle::CT_MenuItem, &option, text, parentWidget());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionMenuItem option = styleOption();
        option.rect = rect();
        QPainter painter(this);
        style()->drawControl(QStyle::CE_MenuItem, &option, &painter, parentWidget());
    }
    // Kept from the menu, which would take a click as a choice and close.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

private:
    QStyleOptionMenuItem styleOption() const
    {
        QStyleOptionMenuItem option;
        if (const auto *menu = dynamic_cast<const TrayMenu *>(parentWidget())) {
            menu->initStyleOption(&option, &m_action);
        } else {
            option.initFrom(this);
            option.text = m_action.text();
            option.fontMetrics = fontMetrics();
        }
        option.state &= ~(QStyle::State_Selected | QStyle::State_Sunken);
        return option;
    }

    const QAction &m_action;
};

// The action of a line of information. It stays enabled: a host that draws
// the menu itself over D-Bus greys a disabled item beyond reading, and the
// action does nothing when chosen there.
class InformationAction : public QWidgetAction
{
public:
    explicit InformationAction(QObject *parent)
        : QWidgetAction(parent)
    {
        connect(this, &QAction::changed, this, [this] {
            for (QWidget *line : createdWidgets()) {
                line->setAccessibleName(text());
                line->updateGeometry();
                line->update();
            }
        });
    }

protected:
    QWidget *createWidget(QWidget *parent) override
    {
        auto *line = new InformationLine(*this, parent);
        line->setAccessibleName(text());
        return line;
    }
};

// A row's kind: a separator, a line of information, or the command it runs.
QString kindOf(const StatusMenu::Row &row)
{
    if (row.separator)
        return QStringLiteral("separator");
    return row.command ? QStringLiteral("command ") + QString::number(int(*row.command))
                       : QStringLiteral("information");
}

// A row's key: the same row gets the same key whatever else the menu shows.
// Rows of a kind count from 0 (the screen-reader rows by position); a
// separator goes by the kind of the row before it, so the one under the
// lines of information stays when the departure line comes and goes.
QString keyOf(const StatusMenu::Row &row, const QString &previousKind, QHash<QString, int> &seen)
{
    const QString kind = row.separator ? QStringLiteral("separator after ") + previousKind : kindOf(row);
    return kind + u'#' + QString::number(seen[kind]++);
}

void showRow(QAction &action, const StatusMenu::Row &row)
{
    action.setVisible(true);
    if (row.separator)
        return;
    // Named as the desktop names it (a key sequence would say Meta).
    action.setText(row.globalKeys.isEmpty() ? row.title : row.title + u'\t' + row.globalKeys);
    if (!row.command)
        return;
    action.setEnabled(row.enabled);
    action.setCheckable(row.checked.has_value());
    if (row.checked)
        action.setChecked(*row.checked);
    action.setShortcut(row.shortcut);
    action.setData(row.departureID);
}

} // namespace

TrayItem::TrayItem(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_menu(std::make_unique<TrayMenu>())
{
    m_tray.setIcon(icon());
    m_tray.setToolTip(QStringLiteral("Velbo"));
    m_tray.setContextMenu(m_menu.get());
    // Drawn by Qt where the panel docks the icon: in the windows' look.
    MenuLook::followSystem(*m_menu);
    // Both a popup and a host's menu over D-Bus (its AboutToShow and its
    // "closed" event) announce themselves here.
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayItem::opening);
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] { m_open = false; });
    connect(&m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain click opens the menu too, as the second button does.
        if (reason == QSystemTrayIcon::Trigger)
            activate(QCursor::pos());
        else if (m_hooks.activated)
            m_hooks.activated();
    });
    rebuild();
}

TrayItem::~TrayItem() = default;

QIcon TrayItem::icon()
{
    if (iconInstalled()) {
        const QIcon themed = QIcon::fromTheme(iconName);
        if (!themed.isNull() && !themed.availableSizes().isEmpty())
            return themed;
    }
    // Pixmaps only: an icon without a theme name hands the panel no name.
    QMap<int, QString> files = AppIconEngine::themeFiles(AppIdentity::iconDirectory(), iconName, {16, 22, 24, 32, 48});
    if (!files.isEmpty())
        return QIcon(new AppIconEngine(std::move(files)));
    return tramSymbol();
}

bool TrayItem::iconInstalled()
{
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QDir theme(data + QStringLiteral("/icons/hicolor"));
        for (const QString &folder : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString &suffix : {QStringLiteral(".png"), QStringLiteral(".svg")}) {
                if (QFileInfo::exists(theme.filePath(folder + QStringLiteral("/apps/") + iconName + suffix)))
                    return true;
            }
        }
    }
    return false;
}

QIcon TrayItem::tramSymbol()
{
    QIcon icon;
    const QPainterPath path = tramPath();
    for (const int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(TrayGlyph::picture(path, size)));
    return icon;
}

void TrayItem::show()
{
    m_tray.show();
    // A panel that draws the menu itself shows it on a left click too; one
    // that activates the item all the same says where it was clicked, as the
    // pointer Qt knows of may be far from there (it moves for X windows only
    // under XWayland).
    if (!m_statusItemMenu)
        m_statusItemMenu = StatusItemMenu::takeOver([this](QPoint at) { activate(at); });
}

void TrayItem::activate(QPoint at)
{
    if (m_hooks.activated)
        m_hooks.activated();
    if (!m_menu->isVisible())
        m_menu->popup(at);
}

void TrayItem::opening()
{
    m_open = true;
    if (m_hooks.opening)
        m_hooks.opening();
    fill();
}

void TrayItem::rebuild()
{
    // An open menu stays as it opened: a popup would change under the
    // pointer, and a host showing it over D-Bus would click by ids of the
    // menu it read at opening.
    if (m_open)
        return;
    fill();
}

void TrayItem::fill()
{
    const QList<StatusMenu::Row> rows = m_hooks.state ? StatusMenu::rows(m_hooks.state()) : QList<StatusMenu::Row>();
    QHash<QString, int> seen;
    QString previousKind;
    QAction *previous = nullptr;
    QSet<QAction *> shown;
    for (const StatusMenu::Row &row : rows) {
        const QString key = keyOf(row, previousKind, seen);
        previousKind = kindOf(row);
        QAction *action = m_actions.value(key);
        const QList<QAction *> order = m_menu->actions();
        if (action && previous && order.indexOf(action) < order.indexOf(previous)) {
            m_menu->removeAction(action);
            m_menu->insertAction(order.value(order.indexOf(previous) + 1), action);
        } else if (!action) {
            action = addAction(row, key, previous);
        }
        showRow(*action, row);
        shown.insert(action);
        previous = action;
    }
    for (QAction *action : m_menu->actions()) {
        if (!shown.contains(action))
            action->setVisible(false);
    }
}

QAction *TrayItem::addAction(const StatusMenu::Row &row, const QString &key, QAction *after)
{
    QAction *action = nullptr;
    if (row.separator) {
        action = new QAction(m_menu.get());
        action->setSeparator(true);
    } else if (!row.command) {
        action = new InformationAction(m_menu.get());
    } else {
        action = new QAction(m_menu.get());
        // Shown only: the application-wide shortcuts act on these keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        const Command command = *row.command;
        connect(action, &QAction::triggered, this, [this, action, command] {
            if (m_hooks.perform)
                m_hooks.perform(command, action->data().toString());
        });
    }
    const QList<QAction *> order = m_menu->actions();
    m_menu->insertAction(after ? order.value(order.indexOf(after) + 1) : order.value(0), action);
    m_actions.insert(key, action);
    return action;
}

QString TrayItem::statusLine() const
{
    const bool visible = m_tray.isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
    const QRect frame = visible ? m_tray.geometry() : QRect();
    const QScreen *screen = frame.isEmpty() ? nullptr : QGuiApplication::screenAt(frame.center());
    const QRect screenFrame = screen ? screen->geometry() : QRect();
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("visible: ") + flag(visible) + QStringLiteral(" window: ") + DataTools::rectText(frame)
        + QStringLiteral(" screen: ") + DataTools::rectText(screenFrame) + QStringLiteral(" occluded: ")
        + flag(frame.isEmpty());
}
