#pragma once
// Small helpers shared by the main window and its tabs: the pictures of the buttons, the
// keystroke filters, masked cell editors, the keyboard flow and the radio group.

#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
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

// Calls a keystroke filter for every key press that types a character in a widget. The
// filter gets the character by reference (Backspace arrives as code 8) and discards the
// key by setting it to QChar(0). Keys that type nothing are not passed to it: Return, Enter,
// Tab, Escape, Delete, the arrows, Home and End, and every shortcut held with Ctrl (select
// all, copy, paste, cut, undo), so the field edits as any other. On a line edit without an
// input mask, text pasted in any way (keys, context menu, middle button) keeps only the
// characters the filter lets through; text dropped on it is not taken.
class KeyPressFilter : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<void(QChar &key)>;
    KeyPressFilter(Filter filter, QObject *parent) : QObject(parent), filter_(std::move(filter)) {}
    // Whether the filter lets this character be typed.
    bool accepts(QChar c) const;
    // The characters of a text that the filter lets through, in order.
    QString accepted(const QString &text) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pasteInto(QLineEdit *edit, QClipboard::Mode mode) const;
    void showContextMenu(QLineEdit *edit, const QPoint &globalPos) const;

    Filter filter_;
};

// Puts a keystroke filter on a line edit. Text put in by the program is not touched.
void installKeystrokeFilter(QLineEdit *edit, KeyPressFilter::Filter filter);
// The keystroke filter of a field that takes only digits.
void installDigitsOnly(QLineEdit *edit);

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
// Whether a value shows under the input mask unchanged, so that editing it under the mask
// keeps every character; the empty value always fits.
bool valueFitsMask(const QString &value, const QString &inputMask);

// Loads Qt's own Russian texts (the standard buttons of message boxes, the context menus of
// text fields) from the folder of Qt's translations, as the rest of the program speaks
// Russian. False when they are not installed; the standard parts then stay in English.
bool installQtTranslations();

// Return and Enter on a focused button press it, as Space does.
void pressOnReturn(QAbstractButton *button);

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
