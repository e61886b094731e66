#include "gui/widgets/FormUtils.h"

#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace olmar {

namespace {

QIcon themedIcon(const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

} // namespace

QIcon readIcon() { return themedIcon("go-down", QStyle::SP_ArrowDown); }
QIcon writeIcon() { return themedIcon("go-up", QStyle::SP_ArrowUp); }
QIcon loadPresetsIcon() { return themedIcon("document-open", QStyle::SP_DialogOpenButton); }
QIcon savePresetsIcon() { return themedIcon("document-save", QStyle::SP_DialogSaveButton); }
QIcon nowIcon() { return themedIcon("appointment-new", QStyle::SP_BrowserReload); }

// ---- keystroke filters -----------------------------------------------------------------

bool KeyPressFilter::accepts(QChar c) const
{
    QChar key = c;
    filter_(key);
    return !key.isNull();
}

void KeyPressFilter::pasteInto(QLineEdit *edit, QClipboard::Mode mode) const
{
    // One insert, so that Ctrl+Z takes the paste back as one step.
    edit->insert(accepted(QGuiApplication::clipboard()->text(mode)));
}

void KeyPressFilter::showContextMenu(QLineEdit *edit, const QPoint &globalPos) const
{
    QMenu *menu = edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's paste is the action connected to the edit's own paste (by name or by
    // pointer, as Qt's versions make it).
    for (QAction *action : menu->actions())
        if (QObject::disconnect(action, &QAction::triggered, edit, &QLineEdit::paste)
            || QObject::disconnect(action, SIGNAL(triggered()), edit, SLOT(paste())))
            connect(action, &QAction::triggered, edit, [this, edit] { pasteInto(edit, QClipboard::Clipboard); });
    menu->popup(globalPos);
}

bool KeyPressFilter::eventFilter(QObject *watched, QEvent *event)
{
    // Text pasted into an unmasked edit keeps only the characters the filter lets through,
    // whichever way it comes: the keys, the context menu, the middle button. Dropped text
    // is not taken. Under an input mask the mask decides what a position takes.
    auto *edit = qobject_cast<QLineEdit *>(watched);
    const bool pasteFiltered = edit && edit->inputMask().isEmpty() && !edit->isReadOnly();
    switch (event->type()) {
    case QEvent::ContextMenu:
        if (pasteFiltered) {
            showContextMenu(edit, static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        }
        return QObject::eventFilter(watched, event);
    case QEvent::MouseButtonRelease:
        if (pasteFiltered && static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton
            && QGuiApplication::clipboard()->supportsSelection()) {
            edit->deselect();
            pasteInto(edit, QClipboard::Selection);
            return true;
        }
        return QObject::eventFilter(watched, event);
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (pasteFiltered) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    case QEvent::KeyPress:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    if (pasteFiltered && keyEvent->matches(QKeySequence::Paste)) {
        pasteInto(edit, QClipboard::Clipboard);
        return true;
    }
    // Other shortcuts (Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+Z, ...) edit; they type nothing. Ctrl
    // with Alt is the AltGr of some systems, which types characters.
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
    const bool altGr = modifiers.testFlag(Qt::ControlModifier) && modifiers.testFlag(Qt::AltModifier);
    if (!altGr && (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return QObject::eventFilter(watched, event);
    QChar key;
    if (keyEvent->key() == Qt::Key_Backspace)
        key = QChar(8);
    else if (!keyEvent->text().isEmpty() && keyEvent->text().at(0).isPrint())
        key = keyEvent->text().at(0);
    else
        return QObject::eventFilter(watched, event); // the key types nothing
    filter_(key);
    if (key.isNull())
        return true;
    return QObject::eventFilter(watched, event);
}

QString KeyPressFilter::accepted(const QString &text) const
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c != QChar(8) && accepts(c))
            kept += c;
    return kept;
}

void installKeystrokeFilter(QLineEdit *edit, KeyPressFilter::Filter filter)
{
    edit->installEventFilter(new KeyPressFilter(std::move(filter), edit));
}

void installDigitsOnly(QLineEdit *edit)
{
    installKeystrokeFilter(edit, [](QChar &key) {
        if (key != QChar(8) && !(key >= u'0' && key <= u'9'))
            key = QChar(0);
    });
}

// ---- Qt's own texts ----------------------------------------------------------------------

bool installQtTranslations()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

// ---- keyboard flow ---------------------------------------------------------------------

namespace {

class ReturnPressesButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                auto *button = static_cast<QAbstractButton *>(watched);
                if (button->isEnabled())
                    button->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void pressOnReturn(QAbstractButton *button)
{
    button->installEventFilter(new ReturnPressesButton(button));
}

// ---- edit masks ------------------------------------------------------------------------

QString toInputMask(const QString &editMask)
{
    if (editMask.isEmpty())
        return {};
    const QStringList fields = editMask.split(u';');
    const QString blank = fields.size() >= 3 && !fields.at(2).isEmpty() ? fields.at(2).left(1)
                                                                         : QStringLiteral("_");
    // A "0" of the edit mask is a digit that must be typed, a "9" one that may be left out:
    // the other way round from the line edit's own mask characters.
    QString mask = fields.at(0);
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == u'\\')
            ++i; // an escaped character stays as it is
        else if (mask.at(i) == u'0')
            mask[i] = u'9';
        else if (mask.at(i) == u'9')
            mask[i] = u'0';
    }
    return mask + u';' + blank;
}

bool valueFitsMask(const QString &value, const QString &inputMask)
{
    if (value.isEmpty() || inputMask.isEmpty())
        return true;
    QLineEdit probe;
    probe.setInputMask(inputMask);
    probe.setText(value);
    return maskedValue(&probe) == value;
}

bool maskTakesValue(const QLineEdit *edit)
{
    if (edit->inputMask().isEmpty() || edit->hasAcceptableInput())
        return true;
    // A mask left wholly blank is an empty value, which the rows know how to take.
    QLineEdit blank;
    blank.setInputMask(edit->inputMask());
    return edit->displayText() == blank.displayText();
}

void applyEditMask(QLineEdit *edit, const QString &editMask)
{
    edit->setInputMask(toInputMask(editMask));
}

QString maskedValue(const QLineEdit *edit)
{
    if (edit->inputMask().isEmpty())
        return edit->text();
    // The edit's own text() drops unfilled positions altogether; the value keeps them as
    // blanks, so it is taken from what is shown, with the blank character turned back into
    // a space. Only digits can be typed in a mask position, so no typed character is lost.
    const QString mask = edit->inputMask();
    const QChar blank = mask.at(mask.size() - 1);
    QString value = edit->displayText();
    value.replace(blank, u' ');
    return value;
}

// ---- RadioGroup ------------------------------------------------------------------------

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this))
{
    group_->setExclusive(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), this);
        group_->addButton(b, i);
        layout->addWidget(b);
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int) { emit itemClicked(); });
}

int RadioGroup::itemIndex() const { return group_->checkedId(); }

int RadioGroup::count() const { return int(group_->buttons().size()); }

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(group_->button(index));
}

void RadioGroup::setItemIndex(int index)
{
    if (index >= 0 && index < count()) {
        group_->button(index)->setChecked(true);
    } else if (QAbstractButton *checked = group_->checkedButton()) {
        // An exclusive group does not let its checked button go; switch that off briefly.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
    emit itemClicked();
}

void PortComboBox::showPopup()
{
    if (refresh_)
        refresh_();
    QComboBox::showPopup();
}

} // namespace olmar
