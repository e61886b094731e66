#pragma once
// Dialling the unit through the local GSM modem, and the disconnect exchange that takes
// the unit out of its service mode and hangs the modem up.

#include <QString>

namespace olmar {

class Connection;

class Dialling {
public:
    explicit Dialling(Connection &connection) : c_(connection) {}

    // True when the modem reports a connection; the port stays open only then.
    bool ConnectToPhone(const QString &Phone);
    // The dial reader: 200 ms passes of up to 100 bytes, with the countdown line.
    void Read_otv_ConnectToPhone(int time_otv, QString &sOut, bool &rez, const QString &Phone);
    // The disconnect exchange for "gsm" and "line"; always leaves the port closed.
    void ExitForm();

    // A number the modem may dial: not empty and free of control characters, which would
    // end the dial command early and start another one.
    static bool isDialableNumber(const QString &Phone);
    // The message for a registration answer that is not "registered, home network";
    // empty when the answer shows no state the program knows.
    static QString registrationMessage(const QString &answer);

private:
    void exitGsm();
    void exitLine();

    Connection &c_;
};

} // namespace olmar
