#include "gui/widgets/FormUtils.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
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

// ---- DigitsOnlyFilter ----------------------------------------------------------------

void DigitsOnlyFilter::install(QLineEdit *edit)
{
    edit->installEventFilter(new DigitsOnlyFilter(edit));
}

bool DigitsOnlyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0) >= u'0' && text.at(0) <= u'9'))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---- KeyPressFilter --------------------------------------------------------------------

bool KeyPressFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *keyEvent = static_cast<QKeyEvent *>(event);
    switch (keyEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return QObject::eventFilter(watched, event);
    default:
        break;
    }
    QChar key;
    if (keyEvent->key() == Qt::Key_Backspace)
        key = QChar(8);
    else if (!keyEvent->text().isEmpty())
        key = keyEvent->text().at(0);
    else
        return QObject::eventFilter(watched, event); // the key types nothing
    filter_(key);
    if (key.isNull())
        return true;
    return QObject::eventFilter(watched, event);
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
