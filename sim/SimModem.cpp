/*
 * Simulates the modem byte by byte. fromPort routes each byte by the current state: it gathers a
 * command line for command() to answer, passes data on to the unit while watching for three
 * pluses, or abandons a dial. A dial only hands back a dial id; the caller waits for the dial
 * delay and then calls dialResult with that id, which moves the modem to data mode or back to
 * command mode. carrierLost and remoteHangUp end a call from outside and clear the plus count.
 */
#include "SimModem.h"

namespace olmar::sim {

void SimModem::setRegistration(int stat, int reportMode)
{
    creg_ = stat;
    cregMode_ = reportMode;
}

void SimModem::setDial(Dial outcome, qint64 delayMs)
{
    dial_ = outcome;
    dialDelayMs_ = delayMs;
}

Chunk SimModem::result(const QByteArray &text) const
{
    // Every verbose result has CR LF on both sides and waits the reply delay, so "OK" goes out as
    // "\r\nOK\r\n".
    return {replyDelayMs_, "\r\n" + text + "\r\n"};
}

SimModem::Step SimModem::fromPort(char byte)
{
    Step step;
    switch (state_) {
    case State::Dialling:
        // Any byte but the LF after the dial command abandons the dial, as on a real modem.
        if (byte == '\n')
            return step;
        state_ = State::Command;
        step.toPort = {result("NO CARRIER")};
        return step;
    case State::Online:
        // Pluses are held back rather than passed on. After "++", pluses_ is 2 and a third '+'
        // makes the escape; any other byte first releases the held ones, so "++x" reaches the unit
        // unchanged.
        if (byte == '+' && ++pluses_ < 3)
            return step;
        if (byte == '+') {
            pluses_ = 0;
            state_ = State::OnlineCommand;
            step.command = QStringLiteral("+++");
            step.toPort = {result("OK")};
            return step;
        }
        step.toUnit = QByteArray(pluses_, '+') + byte;
        pluses_ = 0;
        return step;
    case State::Command:
    case State::OnlineCommand:
        break;
    }

    // The echo has no delay and is put ahead of the answer below, so the configurator sees its own
    // byte before the result code.
    if (echo_)
        step.toPort = {{0, QByteArray(1, byte)}};
    // CR ends a line and LF is dropped, so "AT\r\n" and "AT\r" give the same command and the
    // trailing LF does not start the next line.
    if (byte != '\r') {
        if (byte != '\n')
            line_.append(byte);
        return step;
    }
    const QByteArray line = line_;
    line_.clear();
    Step answer = command(line);
    answer.toPort = step.toPort + answer.toPort;
    return answer;
}

SimModem::Step SimModem::command(const QByteArray &line)
{
    Step step;
    // Whatever comes before "AT" is noise to the modem (such as a stray "+++").
    const qsizetype at = line.toUpper().indexOf("AT");
    if (at < 0)
        return step;
    const QByteArray cmd = line.mid(at);
    // Matching uses an uppercase copy, so "at" is accepted too, while step.command keeps the case
    // as received.
    const QByteArray upper = cmd.toUpper();
    step.command = QString::fromLatin1(cmd);

    if (upper == "AT" || upper == "ATZ") {
        if (upper == "ATZ")
            echo_ = true;
        step.toPort = {result("OK")};
    } else if (upper == "ATE0" || upper == "ATE1" || upper == "ATE") {
        // A bare "ATE" is taken as "ATE0" and turns the echo off.
        echo_ = upper == "ATE1";
        step.toPort = {result("OK")};
    } else if (upper == "AT+CREG?") {
        step.toPort = {{replyDelayMs_, QStringLiteral("\r\n+CREG: %1,%2\r\n\r\nOK\r\n")
                                           .arg(cregMode_)
                                           .arg(creg_)
                                           .toLatin1()}};
    } else if (upper.startsWith("AT+CREG=") && upper.size() == 9 && upper[8] >= '0' &&
               upper[8] <= '2') {
        cregMode_ = upper[8] - '0';
        step.toPort = {result("OK")};
    } else if (upper == "ATH" || upper == "ATH0") {
        // callEnded is set only when a call was up; "ATH" in plain command mode just answers OK.
        step.callEnded = state_ == State::OnlineCommand;
        state_ = State::Command;
        step.toPort = {result("OK")};
    } else if ((upper == "ATO" || upper == "ATO0") && state_ == State::OnlineCommand) {
        state_ = State::Online;
        step.toPort = {result("CONNECT " + QByteArray::number(lineSpeed_))};
    } else if (upper.startsWith("ATD") && upper.size() > 3 && state_ == State::Command) {
        state_ = State::Dialling;
        step.dialId = ++dialId_;
    } else {
        step.toPort = {result("ERROR")};
    }
    return step;
}

QByteArray SimModem::dialResult(int dialId)
{
    // A stale id or a dial abandoned in the meantime gives an empty answer and leaves the state
    // unchanged.
    if (dialId != dialId_ || state_ != State::Dialling)
        return {};
    const QByteArray connect = "\r\nCONNECT " + QByteArray::number(lineSpeed_);
    switch (dial_) {
    case Dial::Connect:
        state_ = State::Online;
        return connect + "\r\n";
    case Dial::ConnectNoLf:
        state_ = State::Online;
        return connect;
    case Dial::Busy:
        state_ = State::Command;
        return "\r\nBUSY\r\n";
    case Dial::NoAnswer:
        state_ = State::Command;
        return "\r\nNO ANSWER\r\n";
    case Dial::NoCarrier:
        state_ = State::Command;
        return "\r\nNO CARRIER\r\n";
    // Never answers nothing and stays in Dialling, so the dial ends only when a byte from the port
    // abandons it with NO CARRIER.
    case Dial::Never:
        break;
    }
    return {};
}

QByteArray SimModem::carrierLost()
{
    state_ = State::Command;
    pluses_ = 0;
    return "\r\nNO CARRIER\r\n";
}

void SimModem::remoteHangUp()
{
    state_ = State::Command;
    pluses_ = 0;
}

} // namespace olmar::sim
