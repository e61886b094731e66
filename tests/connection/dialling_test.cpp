// Dialling through the local modem and the disconnect exchange, on the virtual clock.

#include "ConnectionFixture.h"

#include <QTest>

using namespace olmar;

namespace {
const QByteArray kRegistered = "\r\n+CREG: 0,1\r\n\r\nOK\r\n";

// Makes a port through the fixture's factory and opens it directly, skipping the connect so the
// dialling methods can be called alone. f.port points at the new port afterwards.
void openPort(ConnectionFixture &f)
{
    f.connection.newPort();
    f.port->Open();
}
} // namespace

class DiallingTest : public QObject {
    Q_OBJECT
private slots:
    // Numbers refused before any command is sent: an empty one, one whose CR LF would start a
    // second AT command, and one with a tab.
    void numbersThatAreRefused_data()
    {
        QTest::addColumn<QString>("number");
        QTest::newRow("empty") << QString();
        QTest::newRow("line break injects a command") << QStringLiteral("89001234567\r\nATH");
        QTest::newRow("tab") << QStringLiteral("8900\t1234567");
    }
    // A refused number writes nothing to the port, closes it and shows one red prompt line.
    void numbersThatAreRefused()
    {
        QFETCH(QString, number);
        ConnectionFixture f;
        openPort(f);
        QVERIFY(!f.control.dialling().ConnectToPhone(number));
        QCOMPARE(f.paneLines(), QStringList{QStringLiteral("Введите номер телефона!")});
        QCOMPARE(f.paneColours(), QList<TColor>{clRed});
        QVERIFY(!f.connection.portIsOpen());
        QVERIFY(f.port->written.isEmpty());
    }

    // Each registration status other than the one in kRegistered has its own pane message. A
    // missing OK, the reporting mode 1 or no answer at all give the no-answer message.
    void registrationAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("0,0") << QByteArray("+CREG: 0,0\r\nOK\r\n") << "Модем не зарегистрирован в сети. Поиск сети не ведется";
        QTest::newRow("0,2") << QByteArray("+CREG: 0,2\r\nOK\r\n") << "Модем не зарегистрирован в сети. Идет поиск сети";
        QTest::newRow("0,3") << QByteArray("+CREG: 0,3\r\nOK\r\n") << "Регистрация модема отклонена";
        QTest::newRow("0,4") << QByteArray("+CREG: 0,4\r\nOK\r\n") << "Модем не отвечает. Причина - неизвестно";
        QTest::newRow("roaming") << QByteArray("+CREG: 0,5\r\nOK\r\n") << "Модем не зарегистрирован в сети. Роуминг";
        QTest::newRow("0,1 without OK") << QByteArray("+CREG: 0,1\r\n") << "Нет ответа от модема!";
        QTest::newRow("reports on") << QByteArray("+CREG: 1,1\r\nOK\r\n") << "Нет ответа от модема!";
        QTest::newRow("silence") << QByteArray() << "Нет ответа от модема!";
    }
    void registrationAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        ConnectionFixture f;
        f.answerDelayMs = 300;
        f.scriptedAnswers = {{"AT+CREG?", answer}};
        openPort(f);
        QVERIFY(!f.control.dialling().ConnectToPhone(QStringLiteral("89001234567")));
        QCOMPARE(f.paneLines(), QStringList{message});
        QCOMPARE(f.paneColours(), QList<TColor>{clRed});
        QCOMPARE(f.port->written, QByteArray("AT+CREG?\r\n"));
        QVERIFY(!f.connection.portIsOpen());
        // Only in the no-answer case is the raw registration answer expected in the log file.
        const bool rawInFile = f.logFile().contains(toWindows1251(QStringLiteral("региcтрации")));
        QCOMPARE(rawInFile, message == QStringLiteral("Нет ответа от модема!"));
    }

    void busyAfterEightSeconds()
    {
        ConnectionFixture f;
        f.scriptedAnswers = {{"AT+CREG?", kRegistered}, {"ATE0", "OK\r\n"}};
        openPort(f);
        // BUSY comes 8000 ms after ATD, well inside the dial wait.
        f.port->answer("ATD", "\r\nBUSY\r\n", 8000);
        QVERIFY(!f.control.dialling().ConnectToPhone(QStringLiteral("89001234567")));
        const QStringList lines = f.paneLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("Модем зарегистрирован в сети!"));
        // the countdown replaced "Набор номера..." and stays as the last line of the wait
        QVERIFY(lines[1].startsWith(QStringLiteral("Набор номера 89001234567. Ожидание ответа (")));
        // Takes the number after the opening bracket of the countdown line. Eight seconds into a
        // wait of about 40 s it must be 32, give or take one second.
        const int left = lines[1].section(QLatin1Char('('), 1).section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY2(left >= 31 && left <= 33, qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("Номер 89001234567 занят!"));
        QCOMPARE(f.paneColours(), (QList<TColor>{clGreen, clGreen, clRed}));
        QCOMPARE(f.port->written, QByteArray("AT+CREG?\r\nATE0\r\nATD89001234567\r\n"));
        QVERIFY(!f.connection.portIsOpen());
        QVERIFY(f.logFile().contains("\xCE\xF2\xE2\xE5\xF2 \xED\xE0 \xED\xE0\xE1\xEE\xF0 \xED\xEE\xEC\xE5\xF0\xE0: BUSY"));
    }

    // CONNECT 9600 arrives after 3000 ms but with no line end. The dial waits out more than 40 s
    // of virtual time and the pane shows the failure line. Even so, the established line follows
    // it and the port stays open.
    void connectWithoutFinalLineFeedStillConnects()
    {
        ConnectionFixture f;
        f.scriptedAnswers = {{"AT+CREG?", kRegistered}, {"ATE0", "OK\r\n"}};
        openPort(f);
        f.port->answer("ATD", "\r\nCONNECT 9600", 3000);
        const qint64 t0 = f.clock.elapsedMs();
        QVERIFY(f.control.dialling().ConnectToPhone(QStringLiteral("123")));
        QVERIFY(f.clock.elapsedMs() - t0 > 40000);
        const QStringList lines = f.paneLines();
        QCOMPARE(lines.mid(lines.size() - 2),
                 (QStringList{QStringLiteral("Не удалось дозвониться по номеру 123"),
                              QStringLiteral("Соединение по номеру 123 установлено!")}));
        QVERIFY(f.connection.portIsOpen());
    }

    void dialBeginningBeforeMidnightTimesOutLikeAnyOther()
    {
        ConnectionFixture day, night;
        // The night fixture starts ten seconds before midnight.
        night.clock.setNow(QDateTime(QDate(2026, 12, 8), QTime(23, 59, 50)));
        for (ConnectionFixture *f : {&day, &night}) {
            f->connection.newPort();
            f->port->Open();
            QString sOut;
            bool rez = true;
            // Nothing is scripted, so the 40 s wait gets no answer and rez must come back false.
            f->control.dialling().Read_otv_ConnectToPhone(40, sOut, rez, QStringLiteral("1"));
            QVERIFY(!rez);
        }
        // Both dials must take the same elapsed time within 500 ms, between 40 and 42 s.
        QVERIFY(qAbs(day.clock.elapsedMs() - night.clock.elapsedMs()) <= 500);
        QVERIFY(night.clock.elapsedMs() > 40000 && night.clock.elapsedMs() < 42000);
    }

    // The unit answers exit with its own +++, which counts as the remote side hanging up. No local
    // +++ or ATH follows, and the port is closed but kept.
    void exitGsmWhenTheUnitHangsUp()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        f.scriptedAnswers = {{"exit", "\r\n+++"}};
        openPort(f);
        f.connection.modemConnected = true;
        f.connectedLink();
        f.control.dialling().ExitForm();
        QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("Завершение соединения..."),
                                             QStringLiteral("Cоединение завершено. Модем повесил трубку.")}));
        QCOMPARE(f.paneColours(), (QList<TColor>{clGreen, clBlue}));
        QCOMPARE(f.port->written, QByteArray("exit\r\n"));
        QVERIFY(!f.connection.modemConnected);
        QVERIFY(!f.connection.portIsOpen());
        QVERIFY(f.connection.port() != nullptr); // closed, kept until the next connect
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().connected());
        QCOMPARE(f.link(), Link::NotConnected);
    }

    // Without the unit's +++ answer to exit, the local modem is sent +++ with no line end, then
    // ATH, and the pane ends with the plain completed line.
    void exitGsmHangsUpTheLocalModem()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        f.scriptedAnswers = {{"+++", "OK\r\n"}, {"ATH", "OK\r\n"}};
        openPort(f);
        f.control.dialling().ExitForm();
        QCOMPARE(f.port->written, QByteArray("exit\r\n+++ATH\r\n"));
        QCOMPARE(f.paneLines().last(), QStringLiteral("Cоединение завершено!"));
    }

    // A line exit succeeds only when the unit answers. Silence gives a red incorrect-exit line
    // instead of the blue success line.
    void exitLine_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<TColor>("colour");
        QTest::newRow("answered") << QByteArray("End service mode\r\n")
                                  << "Выход из командного режима выполнен успешно." << clBlue;
        QTest::newRow("silent") << QByteArray() << "Выход из командного режима выполнен некорректно" << clRed;
    }
    void exitLine()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(TColor, colour);
        ConnectionFixture f;
        f.scriptedAnswers = {{"exit", answer}};
        openPort(f);
        f.connectedLink();
        f.control.dialling().ExitForm();
        QCOMPARE(f.paneLines().last(), message);
        QCOMPARE(f.paneColours().last(), colour);
        QVERIFY(!f.connection.portIsOpen());
        // either way the port is closed, so the window returns to the not-connected state
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().connected());
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(!f.state().connected());
    }

    // With no port made, ExitForm only logs the shutdown line in green and the port-closed line in
    // red.
    void exitBeforeAnyConnect()
    {
        ConnectionFixture f;
        f.control.dialling().ExitForm();
        QCOMPARE(f.paneLines(), (QStringList{QStringLiteral("Завершение соединения..."),
                                             QStringLiteral("СОМ-порт закрыт!")}));
        QCOMPARE(f.paneColours(), (QList<TColor>{clGreen, clRed}));
    }

    // A read failure during the GSM exit is logged to the pane and the file. The modem flag and
    // the link are still cleared.
    void exitPortErrorIsLogged()
    {
        ConnectionFixture f;
        f.setType(ConnectionType::Gsm);
        openPort(f);
        f.connection.modemConnected = true;
        f.port->failReads = true;
        f.control.dialling().ExitForm();
        QCOMPARE(f.paneLines().last(), QStringLiteral("Ошибка открытия порта!"));
        QVERIFY(!f.connection.modemConnected);
        QCOMPARE(f.link(), Link::NotConnected);
        QVERIFY(f.logFile().contains("\xCE\xF8\xE8\xE1\xEA\xE0"));
    }
};

QTEST_MAIN(DiallingTest)
#include "dialling_test.moc"
