#include "x11windows.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

class Connection
{
public:
    Connection() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(m_c); }
    bool isValid() const { return !xcb_connection_has_error(m_c); }
    xcb_connection_t *get() const { return m_c; }

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }

    xcb_atom_t atom(const char *name) const
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
        std::free(reply);
        return result;
    }

private:
    xcb_connection_t *m_c;
};

qint64 windowPid(const Connection &c, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c.get(), xcb_get_property(c.get(), 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    qint64 pid = -1;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

bool isViewable(const Connection &c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *reply =
        xcb_get_window_attributes_reply(c.get(), xcb_get_window_attributes(c.get(), window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// The children of a window, from the bottom of the stacking order to the top,
// and its parent.
QList<xcb_window_t> children(const Connection &c, xcb_window_t window, xcb_window_t *parent = nullptr)
{
    QList<xcb_window_t> result;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), window), nullptr);
    if (!tree)
        return result;
    const xcb_window_t *list = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        result << list[i];
    if (parent)
        *parent = tree->parent;
    std::free(tree);
    return result;
}

// The windows that hold window, its parent first and the root last; empty
// when it is gone.
QList<xcb_window_t> ancestors(const Connection &c, xcb_window_t window)
{
    QList<xcb_window_t> result;
    xcb_window_t parent = XCB_WINDOW_NONE;
    for (xcb_window_t at = window; at != XCB_WINDOW_NONE && at != c.root(); at = parent) {
        parent = XCB_WINDOW_NONE;
        children(c, at, &parent);
        if (parent != XCB_WINDOW_NONE)
            result << parent;
    }
    return result;
}

// The root window's child that holds window: its frame under a window
// manager, the window itself without one.
xcb_window_t topLevel(const Connection &c, xcb_window_t window)
{
    const xcb_window_t root = c.root();
    xcb_window_t parent = XCB_WINDOW_NONE;
    while (window != XCB_WINDOW_NONE) {
        children(c, window, &parent);
        if (parent == root || parent == XCB_WINDOW_NONE)
            return window;
        window = parent;
    }
    return XCB_WINDOW_NONE;
}

QRect rootGeometry(const Connection &c, xcb_window_t window)
{
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr);
    if (!reply)
        return QRect();
    xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
        c.get(), xcb_translate_coordinates(c.get(), window, c.root(), 0, 0), nullptr);
    QRect rect(origin ? origin->dst_x : reply->x, origin ? origin->dst_y : reply->y, reply->width, reply->height);
    std::free(origin);
    std::free(reply);
    return rect;
}

QByteArray property(const Connection &c, xcb_window_t window, xcb_atom_t atom)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        c.get(), xcb_get_property(c.get(), 0, window, atom, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    QByteArray value;
    if (reply)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
    std::free(reply);
    return value;
}

} // namespace

namespace X11Windows {

QList<quint32> ofProcess(qint64 pid, bool viewableOnly)
{
    QList<quint32> windows;
    Connection c;
    if (!c.isValid())
        return windows;
    const xcb_atom_t pidAtom = c.atom("_NET_WM_PID");
    for (xcb_window_t top : children(c, c.root())) {
        // A window manager's frame holds the program's window.
        const QList<xcb_window_t> candidates = windowPid(c, top, pidAtom) == pid ? QList<xcb_window_t>{ top }
                                                                                 : children(c, top);
        for (xcb_window_t window : candidates) {
            if (windowPid(c, window, pidAtom) == pid && (!viewableOnly || isViewable(c, window)))
                windows << window;
        }
    }
    return windows;
}

quint32 waitForWindow(qint64 pid, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QList<quint32> windows = ofProcess(pid);
        if (!windows.isEmpty())
            return windows.first();
        QTest::qWait(100);
    }
    return 0;
}

bool requestClose(quint32 window)
{
    Connection c;
    if (!c.isValid())
        return false;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = c.atom("WM_PROTOCOLS");
    event.data.data32[0] = c.atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // Checked, so the server has handled the request before the connection
    // closes: a request still unread when a busy server sees the client
    // leave can be dropped with it.
    xcb_generic_error_t *error = xcb_request_check(
        c.get(), xcb_send_event_checked(c.get(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                                        reinterpret_cast<const char *>(&event)));
    const bool sent = !error;
    std::free(error);
    return sent;
}

bool closeUntilFinished(QProcess *process, quint32 window, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        requestClose(window);
        if (process->waitForFinished(3000))
            return true;
    }
    return false;
}

QRect geometry(quint32 window)
{
    Connection c;
    return c.isValid() ? rootGeometry(c, window) : QRect();
}

QRect frameGeometry(quint32 window)
{
    Connection c;
    return c.isValid() ? rootGeometry(c, topLevel(c, window)) : QRect();
}

QByteArray name(quint32 window)
{
    Connection c;
    return c.isValid() ? property(c, window, XCB_ATOM_WM_NAME) : QByteArray();
}

WmState wmState(quint32 window)
{
    Connection c;
    const QByteArray state = c.isValid() ? property(c, window, c.atom("WM_STATE")) : QByteArray();
    if (state.size() < 4)
        return Withdrawn;
    return WmState(*reinterpret_cast<const uint32_t *>(state.constData()));
}

bool isAbove(quint32 upper, quint32 lower)
{
    Connection c;
    if (!c.isValid())
        return false;
    const QList<xcb_window_t> stack = children(c, c.root());
    const int upperIndex = stack.indexOf(topLevel(c, upper));
    const int lowerIndex = stack.indexOf(topLevel(c, lower));
    return upperIndex >= 0 && lowerIndex >= 0 && upperIndex > lowerIndex;
}

quint32 selectionOwner(const char *selection)
{
    Connection c;
    if (!c.isValid())
        return 0;
    xcb_get_selection_owner_reply_t *reply =
        xcb_get_selection_owner_reply(c.get(), xcb_get_selection_owner(c.get(), c.atom(selection)), nullptr);
    const quint32 owner = reply ? reply->owner : 0;
    std::free(reply);
    return owner;
}

bool isInside(quint32 window, quint32 ancestor)
{
    Connection c;
    return c.isValid() && ancestors(c, window).contains(ancestor);
}

QByteArray describe(quint32 window)
{
    Connection c;
    if (!c.isValid())
        return QByteArrayLiteral("(no X server)");
    const QByteArray id = "0x" + QByteArray::number(window, 16);
    const QRect r = rootGeometry(c, window);
    if (r.isNull())
        return id + " gone";
    QByteArray text = id + (isViewable(c, window) ? " viewable" : " not viewable") + " at "
        + QByteArray::number(r.x()) + "," + QByteArray::number(r.y()) + " " + QByteArray::number(r.width()) + "x"
        + QByteArray::number(r.height()) + ", parents";
    for (xcb_window_t parent : ancestors(c, window))
        text += " 0x" + QByteArray::number(parent, 16);
    return text;
}

QImage grabScreen(const QRect &wanted)
{
    Connection c;
    if (!c.isValid())
        return QImage();
    const QRect screen = rootGeometry(c, c.root());
    const QRect area = wanted.isNull() ? screen : wanted.intersected(screen);
    if (area.isEmpty())
        return QImage();
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        c.get(),
        xcb_get_image(c.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, c.root(), int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), ~0u),
        nullptr);
    QImage image;
    // The test's X server has a 24-bit screen, 32 bits a pixel.
    if (reply && reply->depth == 24 && xcb_get_image_data_length(reply) == area.width() * area.height() * 4)
        image = QImage(xcb_get_image_data(reply), area.width(), area.height(), QImage::Format_RGB32).copy();
    std::free(reply);
    return image;
}

bool showsSomething(const QRect &area)
{
    const QImage shown = grabScreen(area);
    if (shown.isNull() || shown.size() != area.size())
        return false;
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (qGray(shown.pixel(x, y)) < 8)
                ++dark;
        }
    }
    return dark * 4 < area.width() * area.height();
}

} // namespace X11Windows
