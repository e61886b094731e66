#pragma once
// Small helpers shared by the main window and its tabs: the pictures of
// the buttons, the digits-only key filter, masked cell editors and the radio group.

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QRadioButton;

namespace olmar {

// Pictures of the "Считать" / "Записать" buttons and of the two preset buttons, taken from
// the icon theme with the style's standard pictures as the fall-back.
QIcon readIcon();
QIcon writeIcon();
QIcon loadPresetsIcon();
QIcon savePresetsIcon();
// Picture of the date and time dialog's "now" button.
QIcon nowIcon();

// Lets a line edit take only digits: a key press that would type any other printable
// character is discarded. Keys that type nothing (arrows, Delete, shortcuts handled by
// the edit) pass. Text put in by the program is not touched.
class DigitsOnlyFilter : public QObject {
    Q_OBJECT
public:
    explicit DigitsOnlyFilter(QObject *parent = nullptr) : QObject(parent) {}
    static void install(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Calls a keystroke filter for every key press that types a character in a widget. The
// filter gets the character by reference (Backspace arrives as code 8) and discards the
// key by setting it to QChar(0). Return, Enter, Tab and Escape are not passed to it.
class KeyPressFilter : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<void(QChar &key)>;
    KeyPressFilter(Filter filter, QObject *parent) : QObject(parent), filter_(std::move(filter)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Filter filter_;
};

// Edit masks are written as "mask;keepLiterals;blank" (for example "!00:00:00;1;_"): "0" is
// a digit that must be typed, "9" one that may be left out, the other characters are fixed
// and kept with the value, and the blank
// character is shown in unfilled positions. These helpers put such a mask on a line edit
// and read the value back with the fixed characters kept and unfilled positions as blanks.
QString toInputMask(const QString &editMask);
void applyEditMask(QLineEdit *edit, const QString &editMask);
QString maskedValue(const QLineEdit *edit);
// Whether the edit's value may be taken: every required digit of its mask typed, or none
// at all (an emptied value); a half-filled value may not.
bool maskTakesValue(const QLineEdit *edit);

// A drop-down list that asks for its items again each time it is opened, so that a port
// that appeared meanwhile (a USB adapter plugged in) can be chosen without a restart.
class PortComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void setRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }
    void showPopup() override;

private:
    std::function<void()> refresh_;
};

// A titled group of radio buttons with one index: -1 when no item is selected. Both a
// click on an item and setItemIndex emit itemClicked(), as a click on the group would.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QRadioButton *button(int index) const;

signals:
    void itemClicked();

private:
    QButtonGroup *group_;
};

} // namespace olmar
