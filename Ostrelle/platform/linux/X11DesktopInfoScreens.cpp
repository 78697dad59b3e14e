/*
 * Builds the list of screens, with their usable areas and lasting IDs, from what RandR, the work
 * area and the panels' struts say. One read() gathers raw screens, work area, root size and panels
 * into a State, and screensFrom() makes the public records from it. While following changes, the
 * public calls take `lock` and copy the kept records; otherwise each call does a full read of its
 * own. Rectangles stay in device pixels until toPoints(), so struts are subtracted before the
 * conversion.
 */
#include "X11DesktopInfo.h"

#include "X11DesktopInfoPrivate.h"

#include <QMutexLocker>
#include <QSet>
#include <QUuid>

#include <xcb/randr.h>

#include <algorithm>

namespace {

// The base block names the monitor (maker, model, serial); extension blocks
// may change with its settings.
constexpr int edidBaseBlock = 128;

// Name-based identifiers in a space of their own.
const QUuid monitorNamespace(0x6b1f3c2a, 0x4e0d, 0x4c8e, 0x9a, 0x51, 0x2d, 0x7e, 0x10, 0x44, 0xb3, 0x6f);

// A hash of the namespace and the data: the same bytes give the same ID in every run. Changing the
// namespace, the input bytes or the upper case changes the persistentID of every monitor that has
// an EDID.
QString monitorID(const QByteArray &data)
{
    return QUuid::createUuidV3(monitorNamespace, data).toString(QUuid::WithoutBraces).toUpper();
}

// Both ranges include their last pixel. A strut over 0 to 1919 misses a screen over 1920 to 3839,
// because 1919 >= 1920 fails; an end of 1920 would touch it.
bool overlaps(int start, int end, int from, int to)
{
    return start <= to && end >= from;
}

} // namespace

// Works in stages, sending the requests of a stage for all outputs before waiting for the first
// reply, so that more monitors do not mean more round trips.
QList<X11DesktopInfo::Private::RawScreen> X11DesktopInfo::Private::screens(bool withEdid) const
{
    QList<RawScreen> result;
    if (randr) {
        auto resources = X11::fetch(connection, xcb_randr_get_screen_resources_current_reply,
                                    xcb_randr_get_screen_resources_current(connection, root));
        auto primaryCookie = xcb_randr_get_output_primary(connection, root);
        if (resources) {
            const xcb_timestamp_t stamp = resources->config_timestamp;
            const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
            const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
            QList<xcb_randr_get_output_info_cookie_t> infoCookies;
            for (int i = 0; i < count; ++i)
                infoCookies.append(xcb_randr_get_output_info(connection, outputs[i], stamp));

            struct Active
            {
                xcb_randr_output_t output;
                xcb_randr_crtc_t crtc;
                QString name;
            };
            QList<Active> active;
            for (int i = 0; i < count; ++i) {
                auto info = X11::fetch(connection, xcb_randr_get_output_info_reply, infoCookies[i]);
                // A connected monitor that is switched off has no CRTC and is no screen.
                if (!info || info->connection != XCB_RANDR_CONNECTION_CONNECTED || info->crtc == XCB_NONE)
                    continue;
                const auto *name = reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get()));
                active.append({outputs[i], info->crtc,
                               QString::fromUtf8(name, xcb_randr_get_output_info_name_length(info.get()))});
            }

            QList<xcb_randr_get_crtc_info_cookie_t> crtcCookies;
            // Either stays empty or runs parallel to `active`, which is what the index test below
            // relies on.
            QList<xcb_randr_get_output_property_cookie_t> edidCookies;
            const xcb_atom_t edid = atom("EDID");
            for (const Active &a : std::as_const(active)) {
                crtcCookies.append(xcb_randr_get_crtc_info(connection, a.crtc, stamp));
                if (withEdid && edid != XCB_NONE) {
                    // The length counts 32-bit units: 128 / 4 = 32 units fetch just the base
                    // block.
                    edidCookies.append(xcb_randr_get_output_property(connection, a.output, edid, XCB_ATOM_ANY, 0,
                                                                     edidBaseBlock / 4, 0, 0));
                }
            }
            QSet<xcb_randr_crtc_t> seen;
            for (qsizetype i = 0; i < active.size(); ++i) {
                auto crtc = X11::fetch(connection, xcb_randr_get_crtc_info_reply, crtcCookies[i]);
                QByteArray edidData;
                // Collected before the CRTC is judged, so that an output skipped below leaves no
                // reply waiting on the connection.
                if (i < edidCookies.size()) {
                    auto property = X11::fetch(connection, xcb_randr_get_output_property_reply, edidCookies[i]);
                    if (property && property->format == 8) {
                        edidData = QByteArray(
                            reinterpret_cast<const char *>(xcb_randr_get_output_property_data(property.get())),
                            xcb_randr_get_output_property_data_length(property.get()));
                    }
                }
                // Mirrored outputs share a CRTC: one screen for the lot.
                if (!crtc || crtc->mode == XCB_NONE || crtc->width == 0 || crtc->height == 0
                    || seen.contains(active[i].crtc))
                    continue;
                seen.insert(active[i].crtc);
                // An EDID shorter than the base block is dropped whole; screensFrom() then falls
                // back to the output's name.
                result.append({active[i].name, QRect(crtc->x, crtc->y, crtc->width, crtc->height), active[i].output,
                               edidData.size() >= edidBaseBlock ? edidData.left(edidBaseBlock) : QByteArray()});
            }
        }
        // Outside the test of `resources`, because the request went out either way and its reply
        // has to be collected.
        auto primary = X11::fetch(connection, xcb_randr_get_output_primary_reply, primaryCookie);
        if (primary && primary->output != XCB_NONE) {
            const auto it = std::find_if(result.begin(), result.end(),
                                         [&](const RawScreen &s) { return s.output == primary->output; });
            // Moves the primary to the front and keeps the order of the rest: A, B, C with C
            // primary becomes C, A, B. A primary that is not in the list changes nothing.
            if (it != result.end())
                std::rotate(result.begin(), it, it + 1);
        }
    }
    // Reached without RandR too. The list stays empty only when the root window's size is unknown
    // as well.
    if (result.isEmpty()) {
        const QSize size = rootSize();
        if (size.isEmpty())
            return result;
        result.append({QStringLiteral("default"), QRect(QPoint(0, 0), size), std::nullopt, QByteArray()});
    }
    return result;
}

X11DesktopInfo::Private::State X11DesktopInfo::Private::read() const
{
    State state;
    // With EDIDs, since screensFrom() derives the persistent IDs from them.
    state.screens = screens(true);
    // The root's size travels with the work area's round trips.
    const xcb_get_geometry_cookie_t rootCookie = xcb_get_geometry(connection, root);
    state.workArea = workArea();
    const auto rootGeometry = X11::fetch(connection, xcb_get_geometry_reply, rootCookie);
    state.root = rootGeometry ? QSize(rootGeometry->width, rootGeometry->height) : QSize();
    // A taskbar of no panel type is found by the band the work area leaves.
    state.docks = docks(state.screens, state.workArea);
    return state;
}

QList<DesktopInfo::Screen> X11DesktopInfo::screens() const
{
    if (d->following()) {
        const QMutexLocker lock(&d->lock);
        // The result is copied before the lock is released; the reference itself must not leave
        // this scope, as the next read replaces the records.
        return d->currentRecords().screens;
    }
    if (!d->connected())
        return {};
    return d->screensFrom(d->read());
}

DesktopInfo::Snapshot X11DesktopInfo::snapshot() const
{
    if (d->following()) {
        const QMutexLocker lock(&d->lock);
        return d->currentRecords();
    }
    if (!d->connected())
        return {};
    // The panels once, for the screens' struts and as the panels.
    const Private::State state = d->read();
    return {d->screensFrom(state), d->dockWindowsFrom(state.docks, d->primaryRect(state.screens))};
}

// Hands the struts of all panels to each screen; availableFrame() picks those that concern it.
QList<DesktopInfo::Screen> X11DesktopInfo::Private::screensFrom(const State &state) const
{
    const QList<RawScreen> &raw = state.screens;
    QList<StrutPartial> struts;
    for (const RawDock &dock : state.docks) {
        if (dock.strut)
            struts.append(*dock.strut);
    }
    const std::optional<QRect> &area = state.workArea;
    const QSize rootExtent = state.root;
    const QRectF primary = primaryRect(raw);

    // Two identical monitors report the same EDID; their outputs tell them apart.
    QHash<QByteArray, int> edidCount;
    // Counted over all screens first, because the ID of the first twin already depends on the
    // second.
    for (const RawScreen &s : raw) {
        if (!s.edid.isEmpty())
            ++edidCount[s.edid];
    }

    QList<Screen> result;
    for (const RawScreen &s : raw) {
        Screen screen;
        screen.name = s.name;
        screen.frame = toPoints(s.rect, primary);
        screen.availableFrame = toPoints(availableFrame(s.rect, rootExtent, struts, area), primary);
        screen.displayID = s.output;
        // The EDID alone keeps the ID when a monitor moves to another output. Twins add the
        // output's name, and a screen without an EDID uses the plain name, unhashed.
        if (s.edid.isEmpty())
            screen.persistentID = s.name;
        else if (edidCount.value(s.edid) > 1)
            screen.persistentID = monitorID(s.edid + s.name.toUtf8());
        else
            screen.persistentID = monitorID(s.edid);
        result.append(screen);
    }
    return result;
}

QRect X11DesktopInfo::availableFrame(const QRect &screen, QSize root, const QList<StrutPartial> &struts,
                                     const std::optional<QRect> &workArea)
{
    const bool anyStrut = std::any_of(struts.begin(), struts.end(), [](const StrutPartial &s) {
        return s.left > 0 || s.right > 0 || s.top > 0 || s.bottom > 0;
    });
    if (!anyStrut) {
        if (!workArea)
            return screen;
        // A work area that misses this screen altogether says nothing about it, so the screen
        // counts as fully free.
        const QRect inside = screen.intersected(*workArea);
        return inside.isEmpty() ? screen : inside;
    }

    // Edges as coordinates past the last pixel, so that widths stay exact.
    int left = screen.x();
    int top = screen.y();
    int right = screen.x() + screen.width();
    int bottom = screen.y() + screen.height();
    // Strut ranges name their last pixel, so the screen's must too: x 0 and width 1920 give 1919.
    const int lastX = right - 1;
    const int lastY = bottom - 1;
    for (const StrutPartial &s : struts) {
        // Struts on one edge do not add up; the deepest wins. Depth counts from the root's edge,
        // so a 64 pixel panel at the left of a screen starting at x 1920 sets 1984.
        if (s.left > 0 && overlaps(s.leftStartY, s.leftEndY, screen.y(), lastY))
            left = std::max(left, s.left);
        if (s.right > 0 && overlaps(s.rightStartY, s.rightEndY, screen.y(), lastY))
            right = std::min(right, root.width() - s.right);
        if (s.top > 0 && overlaps(s.topStartX, s.topEndX, screen.x(), lastX))
            top = std::max(top, s.top);
        // With a root 1440 high, a strut of 40 ends at 1400: a screen reaching down to 1440 loses
        // 40 pixels, while one ending at 1080 keeps min(1080, 1400) = 1080.
        if (s.bottom > 0 && overlaps(s.bottomStartX, s.bottomEndX, screen.x(), lastX))
            bottom = std::min(bottom, root.height() - s.bottom);
    }
    // A strut that would swallow the screen is nonsense; ignore them all.
    if (right <= left || bottom <= top)
        return screen;
    return {left, top, right - left, bottom - top};
}
