// A file dragged onto the window from another program on X11, as a file manager drags it: the
// XDND messages from an X connection of the test's own, with the file's URL served from a
// selection. CTest runs it on a virtual screen with the xcb platform (X11.FileDrop); elsewhere it
// skips.

#include "ui/action_frame.h"
#include "ui/main_application.h"
#include "ui/x11_atom.h"

#include "scripted_dialogs.h"
#include "support/stdout_capture.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>

using namespace shatterwick::testing_support;
using shatterwick::x11_atom;

namespace {

// What the target answered a drag.
struct XdndAnswer {
    bool welcome { false }; // XdndStatus: the target would take a drop where the drag is.
    bool finished { false }; // XdndFinished came: the target has taken the drop, or refused it.
    bool taken { false }; // XdndFinished: the drop was taken.
    bool copied { false }; // The action of XdndFinished is a copy.
};

// The source of a drag, as a file manager is one: a program of its own on the X server, with a
// window that owns the drag's selection. It runs on a thread of its own, since the program asks
// for the dragged data while it handles the drag, and waits for it.
class XdndSource {
public:
    XdndSource()
    {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return;
        std::pair<xcb_atom_t*, char const*> const names[] = { { &enter, "XdndEnter" }, { &position, "XdndPosition" },
            { &status, "XdndStatus" }, { &leave, "XdndLeave" }, { &drop, "XdndDrop" }, { &finished, "XdndFinished" },
            { &selection, "XdndSelection" }, { &copy, "XdndActionCopy" }, { &uri_list, "text/uri-list" } };
        for (auto const& [atom, name] : names)
            *atom = x11_atom(connection, name);
        xcb_screen_t* const screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        root = screen->root;
        window = xcb_generate_id(connection);
        std::uint32_t const events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, XCB_CW_EVENT_MASK, &events);
        xcb_flush(connection);
    }

    ~XdndSource() { xcb_disconnect(connection); }
    XdndSource(XdndSource const&) = delete;
    XdndSource& operator=(XdndSource const&) = delete;

    bool ready() const { return !xcb_connection_has_error(connection) && uri_list != XCB_ATOM_NONE; }

    // Drags `uris` (text/uri-list) to `at`, in pixels of `target`, and drops them there if the
    // target welcomes them; otherwise the drag leaves. Serves the data whenever it is asked for.
    XdndAnswer drag_and_drop(xcb_window_t target, QPoint at, QByteArray const& uris)
    {
        data = uris;
        XdndAnswer answer;
        std::optional<xcb_timestamp_t> const now = server_time();
        if (!now)
            return answer;
        xcb_set_selection_owner(connection, window, selection, *now);
        auto* place = xcb_translate_coordinates_reply(connection,
            xcb_translate_coordinates(
                connection, target, root, static_cast<std::int16_t>(at.x()), static_cast<std::int16_t>(at.y())),
            nullptr);
        if (!place)
            return answer;
        auto const x = static_cast<std::uint32_t>(place->dst_x);
        auto const y = static_cast<std::uint32_t>(place->dst_y);
        std::free(place);

        // Version 5 of the protocol, with the one type in the message itself.
        send(target, enter, { window, 5u << 24, uri_list, 0, 0 });
        send(target, position, { window, 0, x << 16 | y, *now, copy });
        auto const said = wait_for(status);
        if (!said)
            return answer;
        answer.welcome = (said->data.data32[1] & 1) != 0;
        if (!answer.welcome) {
            send(target, leave, { window, 0, 0, 0, 0 });
            return answer;
        }
        send(target, drop, { window, 0, *now, 0, 0 });
        auto const done = wait_for(finished);
        if (!done)
            return answer;
        answer.finished = true;
        answer.taken = (done->data.data32[1] & 1) != 0;
        answer.copied = done->data.data32[2] == copy;
        return answer;
    }

private:
    void send(xcb_window_t target, xcb_atom_t type, std::array<std::uint32_t, 5> const& values)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = target;
        message.type = type;
        std::memcpy(message.data.data32, values.data(), sizeof message.data.data32);
        xcb_send_event(connection, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&message));
        xcb_flush(connection);
    }

    // A time of the server's own, which a selection needs: that of a change to the window.
    std::optional<xcb_timestamp_t> server_time()
    {
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
        std::optional<xcb_timestamp_t> time;
        handle_events_until([&](xcb_generic_event_t const* event) {
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            time = reinterpret_cast<xcb_property_notify_event_t const*>(event)->time;
            return true;
        });
        return time;
    }

    // The client message of `type` that the target sends the source, serving the data meanwhile.
    std::optional<xcb_client_message_event_t> wait_for(xcb_atom_t type)
    {
        std::optional<xcb_client_message_event_t> message;
        handle_events_until([&](xcb_generic_event_t const* event) {
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                return false;
            auto const* client_message = reinterpret_cast<xcb_client_message_event_t const*>(event);
            if (client_message->type != type)
                return false;
            message = *client_message;
            return true;
        });
        return message;
    }

    // Handles the source's events until `wanted` takes one, or for ten seconds at most.
    template <typename Wanted> void handle_events_until(Wanted wanted)
    {
        QDeadlineTimer const deadline(10000);
        while (!deadline.hasExpired()) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection);
            if (!event) {
                if (xcb_connection_has_error(connection))
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST)
                serve(reinterpret_cast<xcb_selection_request_event_t const*>(event));
            bool const done = wanted(event);
            std::free(event);
            if (done)
                return;
        }
    }

    // Hands the data to the program that asks, as ICCCM has the owner of a selection do.
    void serve(xcb_selection_request_event_t const* request)
    {
        xcb_selection_notify_event_t notify {};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = XCB_NONE; // Refused: a type that the drag does not offer.
        if (request->target == uri_list) {
            notify.property = request->property == XCB_NONE ? request->target : request->property;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor, notify.property, uri_list, 8,
                static_cast<std::uint32_t>(data.size()), data.constData());
        }
        xcb_send_event(
            connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&notify));
        xcb_flush(connection);
    }

    xcb_connection_t* connection { nullptr };
    xcb_window_t root { XCB_WINDOW_NONE };
    xcb_window_t window { XCB_WINDOW_NONE };
    xcb_atom_t enter { XCB_ATOM_NONE };
    xcb_atom_t position { XCB_ATOM_NONE };
    xcb_atom_t status { XCB_ATOM_NONE };
    xcb_atom_t leave { XCB_ATOM_NONE };
    xcb_atom_t drop { XCB_ATOM_NONE };
    xcb_atom_t finished { XCB_ATOM_NONE };
    xcb_atom_t selection { XCB_ATOM_NONE };
    xcb_atom_t copy { XCB_ATOM_NONE };
    xcb_atom_t uri_list { XCB_ATOM_NONE };
    QByteArray data;
};

// Runs the drag on the source's thread while the event loop runs here, as the program's own.
XdndAnswer drag_from_another_program(XdndSource& source, QWidget* onto, QByteArray const& uris)
{
    QWidget* const window = onto->window();
    QPoint const at = onto->mapTo(window, onto->rect().center()) * window->devicePixelRatio();
    auto const target = static_cast<xcb_window_t>(window->winId());
    XdndAnswer answer;
    std::atomic<bool> over { false };
    std::thread drag([&] {
        answer = source.drag_and_drop(target, at, uris);
        over = true;
    });
    while (!over)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    drag.join();
    QCoreApplication::processEvents(); // A drop is taken once it has ended.
    return answer;
}

} // namespace

// A file manager's drag of one group file is welcome and its drop taken, as a copy, as the file
// button takes the dialog's choice; a drag of two files is refused and leaves.
TEST(FileDropOnX11, AFileDraggedFromAnotherProgramIsTaken)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "XDND is X11's; CTest runs this on a virtual X screen (X11.FileDrop)";
    QTemporaryDir folder;
    StdoutCapture output;
    ScriptedDialogs dialogs { output };
    MainApplication window;
    ActionFrame* frame = window.action_frame;
    frame->use_dialogs(dialogs);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    XdndSource source;
    ASSERT_TRUE(source.ready()) << "no connection of its own to the X server";

    QString const chosen = folder.filePath("bridge.group");
    QString const other = folder.filePath("ramp.group");
    write_bytes(chosen, "Group\n{\n}\n");
    write_bytes(other, "Group\n{\n}\n");
    QByteArray const two_files
        = QUrl::fromLocalFile(chosen).toEncoded() + "\r\n" + QUrl::fromLocalFile(other).toEncoded() + "\r\n";
    XdndAnswer const refused = drag_from_another_program(source, frame->set_filename, two_files);
    EXPECT_FALSE(refused.welcome);
    EXPECT_EQ(frame->file_name, std::nullopt);

    std::string const before = output.text();
    XdndAnswer const taken
        = drag_from_another_program(source, frame->readme, QUrl::fromLocalFile(chosen).toEncoded() + "\r\n");
    EXPECT_TRUE(taken.welcome);
    EXPECT_TRUE(taken.finished);
    EXPECT_TRUE(taken.taken);
    EXPECT_TRUE(taken.copied);
    EXPECT_EQ(frame->file_name, chosen);
    EXPECT_EQ(frame->set_filename->text(), "Group File:  " + chosen);
    EXPECT_EQ(output.text().substr(before.size()), (".group\n" + chosen + "\n").toStdString());
    EXPECT_TRUE(dialogs.boxes.empty());
}
