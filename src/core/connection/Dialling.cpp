/*
 * Dials the GSM modem and ends a connection, working through the shared Connection's port, clock
 * and readers. ConnectToPhone checks the number, checks the modem's network registration, turns
 * echo off, dials, then waits for the answer in Read_otv_ConnectToPhone, which polls the port and
 * shows a countdown in the log pane. ExitForm sends "exit", then hangs up the modem or leaves
 * service mode according to TypeConnect. Whatever happens along the way, it ends with the link
 * shown as not connected and the port closed.
 */
#include "core/connection/Dialling.h"

#include "core/connection/Connection.h"
#include "core/connection/Dialogs.h"

namespace olmar {

namespace {
bool has(const QString &text, const char *marker)
{
    return Readers::containsMarker(text, QString::fromLatin1(marker));
}
const QChar LF = QLatin1Char('\n');
} // namespace

// Rejects empty text and any control character (below 0x20, or DEL), so the number written after
// ATD holds no CR or LF that would end the command line early.
bool Dialling::isDialableNumber(const QString &Phone)
{
    if (Phone.isEmpty())
        return false;
    for (const QChar ch : Phone) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return false;
    }
    return true;
}

// The first known state found wins; state 1 (registered) is absent because ConnectToPhone calls
// this only on a failed check, and an empty result makes it log "no answer" with the raw reply.
QString Dialling::registrationMessage(const QString &answer)
{
    if (has(answer, "CREG: 0,0"))
        return QStringLiteral("Модем не зарегистрирован в сети. Поиск сети не ведется");
    if (has(answer, "CREG: 0,2"))
        return QStringLiteral("Модем не зарегистрирован в сети. Идет поиск сети");
    if (has(answer, "CREG: 0,3"))
        return QStringLiteral("Регистрация модема отклонена");
    if (has(answer, "CREG: 0,4"))
        return QStringLiteral("Модем не отвечает. Причина - неизвестно");
    if (has(answer, "CREG: 0,5"))
        return QStringLiteral("Модем не зарегистрирован в сети. Роуминг");
    return QString(); // no registration state the program knows
}

bool Dialling::ConnectToPhone(const QString &Phone)
{
    EventLog &log = c_.log();
    // A bad number closes the port but keeps the object; the false result makes connectSequence
    // show NotConnected.
    if (!isDialableNumber(Phone)) {
        log._Outlog(QStringLiteral("Введите номер телефона!"), clRed);
        c_.closePort();
        return false;
    }
    // A closed port fails silently; the caller logs the failed connect.
    if (!c_.portIsOpen())
        return false;

    // The registration reply is read in a single ReadStr call after fixed pauses, not through a
    // reader that waits for a marker.
    c_.clock().sleepMs(500);
    c_.write(QStringLiteral("AT+CREG?\r\n"));
    c_.clock().sleepMs(700);
    QString answer;
    c_.port()->ReadStr(answer, 80);
    // Registered only when both "CREG: 0,1" and "OK" arrived in that one read.
    if (!(has(answer, "CREG: 0,1") && has(answer, "OK"))) {
        c_.closePort();
        const QString message = registrationMessage(answer);
        if (!message.isEmpty()) {
            log._Outlog(message, clRed);
        } else {
            log._Outlog(QStringLiteral("Нет ответа от модема!"), clRed);
            log.WriteToLog(QStringLiteral("Ответ модема на проверку региcтрации в сети: ")
                           + answer.trimmed());
        }
        return false;
    }

    log._Outlog(QStringLiteral("Модем зарегистрирован в сети!"), clGreen);
    // The answer to ATE0 is neither checked nor kept: Read_otv_ConnectToPhone clears sOut and rez
    // before dialling.
    c_.write(QStringLiteral("ATE0\r\n"));
    QString sOut;
    bool rez = false;
    c_.readers().Readotv(3, sOut, rez);

    log._Outlog(QStringLiteral("Набор номера..."), clGreen);
    c_.clock().sleepMs(500);
    c_.write(QStringLiteral("ATD") + Phone + QStringLiteral("\r\n"));
    Read_otv_ConnectToPhone(40, sOut, rez, Phone);
    log.WriteToLog(QStringLiteral("Ответ на набор номера: ") + sOut.trimmed());

    // Only CONNECT counts as success; otherwise every failure marker present is logged, so more
    // than one line may appear.
    if (has(sOut, "CONNECT")) {
        log._Outlog(QStringLiteral("Соединение по номеру ") + Phone + QStringLiteral(" установлено!"),
                    clGreen);
        return true;
    }
    c_.closePort();
    if (has(sOut, "BUSY"))
        log._Outlog(QStringLiteral("Номер ") + Phone + QStringLiteral(" занят!"), clRed);
    if (has(sOut, "NO ANSWER"))
        log._Outlog(QStringLiteral("Ответ от абонента с номером ") + Phone
                        + QStringLiteral(" не пришел в течение времени ожидания!"),
                    clRed);
    if (has(sOut, "NO CARRIER"))
        log._Outlog(QStringLiteral("Соединение по номеру ") + Phone
                        + QStringLiteral(" не удалось или вызываемая сторона дала отказ!"),
                    clRed);
    return false;
}

// Each pass sleeps 200 ms, reads and appends; markers are judged only once the text ends with LF,
// so a half-received line decides nothing.
void Dialling::Read_otv_ConnectToPhone(int time_otv, QString &sOut, bool &rez, const QString &Phone)
{
    EventLog &log = c_.log();
    sOut.clear();
    rez = false;
    const QDateTime start = c_.clock().now();
    bool firstPass = true;
    for (;;) {
        c_.clock().sleepMs(200);
        QByteArray bytes;
        // Checked on every pass because pending UI events run at the end of the previous one.
        if (!c_.port())
            throw EComPort(EComPort::PortNotOpen, QStringLiteral("Port Not Open"));
        c_.port()->Read(bytes, 100);
        sOut += bytesToText(bytes);
        if (!sOut.isEmpty() && sOut.back() == LF) {
            if (has(sOut, "CONNECT")) {
                rez = true;
                return;
            }
            if (has(sOut, "BUSY") || has(sOut, "NO ANSWER") || has(sOut, "NO CARRIER"))
                return;
        }
        const qint64 elapsed = Readers::wholeSecondsBetween(start, c_.clock().now());
        // With time_otv 40 the wait gives up once 41 whole seconds have passed; at 3 s elapsed the
        // pane shows "(37 сек.)".
        if (elapsed > time_otv) {
            log._Outlog(QStringLiteral("Не удалось дозвониться по номеру ") + Phone, clRed);
            return;
        }
        // The countdown replaces the pane's last line; the pane shows both changes in one
        // frame.
        log.lines().deleteLastLine();
        log.OutlogDisplay(QStringLiteral("Набор номера ") + Phone + QStringLiteral(". Ожидание ответа (")
                              + QString::number(time_otv - elapsed) + QStringLiteral(" сек.)"),
                          clGreen);
        // The file log gets the dialling line only once, not every countdown step.
        if (firstPass)
            log.WriteToLog(QStringLiteral("Набор номера ") + Phone + QStringLiteral(". Ожидание ответа..."));
        firstPass = false;
        c_.readers().Delay(300);
        processPendingEvents();
    }
}

void Dialling::ExitForm()
{
    EventLog &log = c_.log();
    log._Outlog(QStringLiteral("Завершение соединения..."), clGreen);
    c_.stopKeepAlive();
    if (!c_.portIsOpen()) {
        log._Outlog(QStringLiteral("СОМ-порт закрыт!"), clRed);
    } else {
        // The type is read once, before any exchange, and used both for the exit and for the error
        // path.
        const ConnectionType type = c_.TypeConnect;
        try {
            c_.clock().sleepMs(500);
            c_.write(QStringLiteral("exit\r\n"));
            if (type == ConnectionType::Gsm)
                exitGsm();
            else if (type == ConnectionType::Line)
                exitLine();
        } catch (const std::exception &) {
            log.WriteToLog(QStringLiteral("Ошибка открытия порта!"));
            log._Outlog(QStringLiteral("Ошибка открытия порта!"), clRed);
            // After an error only a modem connection drops its flag; a line connection needs none.
            if (type == ConnectionType::Gsm)
                c_.modemConnected = false;
        }
    }
    // The port is closed at the end of every disconnect, so nothing stays connected.
    c_.setLink(Link::NotConnected);
    c_.closePort();
}

void Dialling::exitGsm()
{
    EventLog &log = c_.log();
    QString sOut;
    bool hungUp = false;
    // If the reply to "exit" already shows "+++", the modem is taken as having hung up; otherwise
    // the +++ escape and ATH are sent, and only the OK after ATH decides success, since rez is
    // overwritten.
    c_.readers().Readotv_exit(3, sOut, QStringLiteral("+++"), hungUp);
    if (hungUp)
        log._Outlog(QStringLiteral("Cоединение завершено. Модем повесил трубку."), clBlue);

    // Cleared on both paths, so restartKeepAlive starts no keep-alive after the disconnect.
    c_.modemConnected = false;
    c_.setLink(Link::NotConnected);

    if (!hungUp) {
        bool rez = false;
        c_.write(QStringLiteral("+++"));
        c_.readers().Readotv_exit(3, sOut, QStringLiteral("OK"), rez);
        c_.write(QStringLiteral("ATH\r\n"));
        c_.readers().Readotv_exit(3, sOut, QStringLiteral("OK"), rez);
        if (rez)
            log._Outlog(QStringLiteral("Cоединение завершено!"), clBlue);
        else
            log._Outlog(QStringLiteral("Cоединение завершено некорректно!"), clRed);
    }
}

void Dialling::exitLine()
{
    EventLog &log = c_.log();
    QString sOut;
    bool rez = false;
    // Success means "End service mode" arrived within the reader's limit of 3.
    c_.readers().Readotv_exit(3, sOut, QStringLiteral("End service mode"), rez);
    if (rez)
        log._Outlog(QStringLiteral("Выход из командного режима выполнен успешно."), clBlue);
    else
        log._Outlog(QStringLiteral("Выход из командного режима выполнен некорректно"), clRed);
}

} // namespace olmar
