/*
 * Reads and writes the unit's serial number and name through one pair of generic functions.
 * IdentityField binds a request key to member pointers into DeviceIdentity and ServiceValues, so
 * readField and writeField serve both fields. A read only fills the tab's field. A confirmed write
 * stores the checked text in the device identity, reads the other identity field if it is still
 * empty, and then sets the Panel4 caption once both are known. Each operation runs inside its own
 * OperationFrame and stops at a closed port.
 */
#include "core/device/service/Identity.h"

#include "core/connection/Connection.h"
#include "core/connection/Dialogs.h"
#include "core/device/DeviceValues.h"
#include "core/device/IdentityChecks.h"
#include "core/device/RowWrite.h"

namespace olmar {

namespace {

const QString ReadCaption = QStringLiteral("Считывание данных");

// One identity field: the unit's key, where the identity keeps it, which field shows it.
struct IdentityField {
    QString key;
    // Writes use `stored`; reads use only `shown`.
    QString DeviceIdentity::*stored;
    QString ServiceValues::*shown;
};

const IdentityField SerialField{QStringLiteral("DEVSERIAL"), &DeviceIdentity::DeviceSerial, &ServiceValues::serial};
const IdentityField NameField{QStringLiteral("DEVNAME"), &DeviceIdentity::DeviceName, &ServiceValues::name};

// What a write reports.
struct WriteTexts {
    QString closedPort;
    QString done;
    QString failed;
    QString caption;
    QString invalid; // the field holds nothing the unit can take
    // Set true for the serial number only.
    bool checkCarrier; // whether a failed write runs the lost-carrier check
};

void readField(Connection &c, DeviceValues &device, const IdentityField &field, const QString &closedPort,
               const QString &failed)
{
    OperationFrame frame(c);
    if (!c.portIsOpen()) {
        c.log()._Outlog(closedPort, clRed);
        return;
    }
    // The unchecked exchange is given no failure text; this function shows its own message box
    // instead.
    const auto answer = c.exchangeUnchecked(field.key + QStringLiteral("\r\n"), 2);
    if (answer.ok) {
        // A read changes only the tab's field, never device.identity.
        device.service.*field.shown = answer.value;
        device.service.changed();
        return;
    }
    c.dialogs().information(failed, ReadCaption);
    c.NoCarier(answer.answer);
}

// The other field of the identity, read when it is still unknown; a failure stays silent.
void completeIdentity(Connection &c, DeviceIdentity &identity, const IdentityField &other)
{
    // A known value means no request is sent.
    if (!(identity.*other.stored).isEmpty())
        return;
    const auto answer = c.exchangeUnchecked(other.key + QStringLiteral("\r\n"), 2);
    // On failure the field stays empty, so the Panel4 caption is not set.
    if (answer.ok)
        identity.*other.stored = answer.value;
}

void writeField(Connection &c, DeviceValues &device, const IdentityField &field, const IdentityField &other,
                const CheckedText &checked, const WriteTexts &texts)
{
    OperationFrame frame(c);
    if (!c.portIsOpen()) {
        c.log()._Outlog(texts.closedPort, clRed);
        return;
    }
    // A refused check passes through as is, so its false ok reaches the invalid box. writeRequest
    // can also refuse a checked text.
    const CheckedText request = checked.ok ? writeRequest(field.key, checked.text) : checked;
    if (!request.ok) {
        c.dialogs().information(texts.invalid, texts.caption);
        return;
    }
    const auto answer = c.exchangeUnchecked(request.text, 2);
    if (!answer.ok) {
        c.dialogs().information(texts.failed, texts.caption);
        if (texts.checkCarrier)
            c.NoCarier(answer.answer);
        return;
    }
    DeviceIdentity &identity = device.identity;
    // Stores the checked text as sent: a serial keeps its leading zeros, and a name is stored
    // without the blanks around it.
    identity.*field.stored = checked.text;
    completeIdentity(c, identity, other);
    // setPanel4Caption is only called when it is set and both name and serial are non-empty.
    if (!identity.DeviceName.isEmpty() && !identity.DeviceSerial.isEmpty() && device.setPanel4Caption)
        device.setPanel4Caption(identity.caption());
    // The done box comes last, after the completing read.
    c.dialogs().information(texts.done, texts.caption);
}

} // namespace

void ReadSerialNumb(Connection &c, DeviceValues &device)
{
    readField(c, device, SerialField, QStringLiteral("СОМ-порт закрыт!"), // Cyrillic С, О, М
              QStringLiteral("Не удалось считать серийный номер!"));
}

void WriteSerialNumb(Connection &c, DeviceValues &device)
{
    writeField(c, device, SerialField, NameField, deviceSerialToSend(device.service.serial),
               {QStringLiteral("COM-порт закрт"), QStringLiteral("Серийный номер изменен!"),
                QStringLiteral("Не удалось изменить серийный номер!"), SerialWriteCaption, SerialInvalidText, true});
}

void ReadNameDevice(Connection &c, DeviceValues &device)
{
    readField(c, device, NameField, QStringLiteral("COM-порт закрыт!"),
              QStringLiteral("Не удалось считать наименование прибора!"));
}

void WriteNameDevice(Connection &c, DeviceValues &device)
{
    writeField(c, device, NameField, SerialField, deviceNameToSend(device.service.name),
               {QStringLiteral("COM-порт закрыт!"), QStringLiteral("Наименование прибора изменено!"),
                QStringLiteral("Не удалось изменить наименование прибора!"), NameWriteCaption, NameInvalidText, false});
}

} // namespace olmar
