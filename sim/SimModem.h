#pragma once
// The local GSM modem between the configurator's port and the unit, with the few AT commands
// the configurator uses. In command mode it takes command lines ended by CR, echoes what it
// receives (until "ATE0", as a modem fresh from power-on does) and answers with verbose
// result codes ("\r\nOK\r\n"). After "CONNECT" it passes bytes on to the unit until the
// escape "+++" (taken without guard times), a hang-up or a lost carrier.
// Pure logic: the link feeds it bytes and carries out the timed steps it asks for.

#include "Chunk.h"

#include <QString>

namespace olmar::sim {

class SimModem {
public:
    enum class Dial { Connect, ConnectNoLf, Busy, NoAnswer, NoCarrier, Never };
    enum class State { Command, Dialling, Online, OnlineCommand };

    // What one byte from the configurator's side caused.
    struct Step {
        Chunks toPort;          // answers and echo
        QByteArray toUnit;      // data passed on to the unit
        QString command;        // the command line or escape taken, for the link's record
        int dialId = 0;         // non-zero: call dialResult(dialId) after dialDelayMs()
        bool callEnded = false; // the call was hung up ("ATH")
    };

    Step fromPort(char byte);
    // The dial delay has run out: the far end's answer. Ignored (empty) when that dial was
    // abandoned meanwhile.
    QByteArray dialResult(int dialId);
    // The call dropped on the far side: "NO CARRIER", back to command mode.
    QByteArray carrierLost();
    // The unit hung up: back to command mode without a word.
    void remoteHangUp();

    State state() const { return state_; }
    // Whether the unit's bytes reach the configurator now.
    bool online() const { return state_ == State::Online; }
    // Whether a call is up (in data mode or escaped to command mode).
    bool inCall() const { return state_ == State::Online || state_ == State::OnlineCommand; }

    void setEcho(bool on) { echo_ = on; }
    bool echo() const { return echo_; }
    // "+CREG: n,stat": n the report mode, stat 0..5 the registration state.
    void setRegistration(int stat, int reportMode = 0);
    void setDial(Dial outcome, qint64 delayMs = 2000);
    qint64 dialDelayMs() const { return dialDelayMs_; }
    void setReplyDelayMs(qint64 ms) { replyDelayMs_ = ms; }
    // The speed shown in "CONNECT".
    void setLineSpeed(int baud) { lineSpeed_ = baud; }

private:
    Step command(const QByteArray &line);
    Chunk result(const QByteArray &text) const;

    State state_ = State::Command;
    bool echo_ = true;
    int creg_ = 1;
    int cregMode_ = 0;
    Dial dial_ = Dial::Connect;
    qint64 dialDelayMs_ = 2000;
    qint64 replyDelayMs_ = 10;
    int lineSpeed_ = 9600;
    int dialId_ = 0;
    int pluses_ = 0; // "+" bytes held back in data mode: the start of an escape?
    QByteArray line_;
};

} // namespace olmar::sim
