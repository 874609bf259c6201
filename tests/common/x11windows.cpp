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

} // namespace

namespace X11Windows {

QList<quint32> ofProcess(qint64 pid, bool viewableOnly)
{
    QList<quint32> windows;
    Connection c;
    if (!c.isValid())
        return windows;
    const xcb_atom_t pidAtom = c.atom("_NET_WM_PID");
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c.get(), xcb_query_tree(c.get(), c.root()), nullptr);
    if (!tree)
        return windows;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (windowPid(c, children[i], pidAtom) == pid && (!viewableOnly || isViewable(c, children[i])))
            windows << children[i];
    }
    std::free(tree);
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
    xcb_send_event(c.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    return xcb_flush(c.get()) > 0;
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
    xcb_get_geometry_reply_t *reply = c.isValid()
        ? xcb_get_geometry_reply(c.get(), xcb_get_geometry(c.get(), window), nullptr) : nullptr;
    QRect rect;
    if (reply)
        rect = QRect(reply->x, reply->y, reply->width, reply->height);
    std::free(reply);
    return rect;
}

} // namespace X11Windows
