#pragma once
// What the connection tells the window about itself: the state of the link, whether an
// exchange holds the port, which operation runs or waits, and whether the busy cursor
// shows. The window alone turns this into enabled and disabled controls.

#include <optional>

namespace olmar {

// The device operations a button can start.
enum class OperationId {
    ReadParamConnect,
    WriteParamConnect,
    ReadSensors,
    WriteSensors,
    ReadKorrector,
    WriteKorrector,
    AutoDetect,
    ReadSerialNumb,
    WriteSerialNumb,
    ReadNameDevice,
    WriteNameDevice,
    ClearSettigs,
    ClearArchive,
    ParamModem,
    WriteTime,
};

enum class Link {
    NotConnected,  // no connection: "Подключиться" can start one
    Connecting,    // the connect runs
    Line,          // connected over a direct line
    Modem,         // connected through the GSM modem
    Disconnecting, // "Отключиться" was pressed and the disconnect runs or waits
};

struct ConnectionState {
    Link link = Link::NotConnected;
    // An exchange holds the port and the device tabs wait for it (an operation's frame,
    // the connect, the disconnect).
    bool tabsLocked = false;
    // The operation that runs or waits for the keep-alive; its button stays disabled.
    std::optional<OperationId> operation;
    bool busyCursor = false;

    bool connected() const { return link == Link::Line || link == Link::Modem; }
    bool operator==(const ConnectionState &) const = default;
};

// The window's side: shown every time the state changes.
class ConnectionView {
public:
    virtual ~ConnectionView() = default;
    virtual void showConnectionState(const ConnectionState &state) = 0;
};

} // namespace olmar
