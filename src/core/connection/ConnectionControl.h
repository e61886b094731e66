#pragma once
// The life of a connection: opening the port, connecting over a direct line or through
// the modem, the keep-alive with its deferred operation, the disconnect and the shutdown.

#include "core/connection/Dialling.h"

#include <QString>

#include <functional>
#include <optional>

namespace olmar {

class Connection;

// What the connection needs to know from the main window's connection tab.
struct ConnectHooks {
    std::function<bool()> SaveToIni;                  // false when no speed was saved
    std::function<std::optional<QString>()> selectedPort; // CmbComNum entry, none when empty
    std::function<int()> speedIndex;                  // ComboBox1 index, -1 for none
    std::function<QString()> speedText;               // ComboBox1 text
    std::function<QString()> iniPath;                 // "OLMARConfig.ini" beside the program
    std::function<QString()> phone;                   // Edit2 text
    std::function<bool()> ReadAllParam;               // the full read after connecting
};

class ConnectionControl {
public:
    ConnectionControl(Connection &connection, ConnectHooks hooks);

    // Builds and opens a new port object for a connection attempt.
    bool SetComPort();
    // "Подключиться".
    void Button12Click();
    // "Отключиться".
    void Button14Click();
    // Keep-alive tick.
    void Timer1Timer();
    // The main window asks to close. Returns false when the close must wait until the
    // exchange on the port has ended; the window is then closed again by closeLater.
    bool FormClose();

    // How the window is closed again once a close that had to wait can go ahead.
    void setCloseLater(std::function<void()> closeLater);
    Dialling &dialling() { return dialling_; }

private:
    void ExitForm();
    void connectSequence();
    void endFailedDirectConnect();

    Connection &c_;
    ConnectHooks hooks_;
    Dialling dialling_;
    std::function<void()> closeLater_;
    bool closeRequested_ = false; // a close waits for the exchange on the port
    bool closeQueued_ = false;    // the window has been asked to close again
    bool closed_ = false;         // the close went ahead: the window is gone
};

} // namespace olmar
