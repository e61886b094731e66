/*
 * Builds the service tab: two groups for the serial number and the device name, each a line edit
 * with read and write buttons, and three more action buttons. Text in either edit is written
 * straight into the shared ServiceValues on each change, and a change of those values calls
 * showValues, which shows the new text without cutting it. The length limit of each edit never
 * falls below 10; it is stretched to fit a longer text that is shown and follows the text length
 * back down as the user edits. No button click is connected here.
 */
#include "gui/tabs/ServiceTab.h"

#include "gui/widgets/FormUtils.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace olmar {

namespace {

// The typing limit; fitLimit and showUncut never set a limit below it.
constexpr int IdentityMaxLength = 10;

QPushButton *makeButton(const char *name, const QIcon &icon, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(icon, caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A group with an edit field and its "Считать" / "Записать" buttons in one row.
QGroupBox *makeIdentityGroup(const char *name, const QString &caption, QLineEdit *&edit, const char *editName,
                             QPushButton *&read, const char *readName, QPushButton *&write,
                             const char *writeName, QWidget *parent)
{
    auto *group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    edit = new QLineEdit(group);
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setMaxLength(IdentityMaxLength);
    read = makeButton(readName, readIcon(), QStringLiteral("Считать"), group);
    write = makeButton(writeName, writeIcon(), QStringLiteral("Записать"), group);
    auto *layout = new QHBoxLayout(group);
    layout->addWidget(edit, 1);
    layout->addWidget(read);
    layout->addWidget(write);
    return group;
}

// A read may show a text longer than the keyboard may type: the limit grows to hold it and
// shrinks back as the user shortens it, so nothing read is cut and nothing longer is typed.
void fitLimit(QLineEdit *edit)
{
    // For example, a read text of 14 characters keeps a limit of 14; after the user deletes 3 it
    // becomes 11, and at 10 or fewer it stays at 10.
    edit->setMaxLength(std::max<int>(IdentityMaxLength, int(edit->text().size())));
}

void showUncut(QLineEdit *edit, const QString &text)
{
    // Equal text returns early, so the edit keeps its cursor and fires no textChanged.
    if (edit->text() == text)
        return;
    // The limit is raised before setText, since QLineEdit cuts any text set to its current maximum
    // length.
    edit->setMaxLength(std::max<int>(IdentityMaxLength, int(text.size())));
    edit->setText(text);
}

void takeEdits(QLineEdit *edit, QString &value, QObject *context)
{
    // textEdited fires only for user edits, not for setText, so only typing shrinks the limit;
    // textChanged fires for both, so value also receives what showUncut sets.
    QObject::connect(edit, &QLineEdit::textEdited, context, [edit] { fitLimit(edit); });
    // value is held by reference; the connection ends when context is destroyed, so value must
    // live at least as long as the context.
    QObject::connect(edit, &QLineEdit::textChanged, context, [&value](const QString &text) { value = text; });
}

} // namespace

ServiceTab::ServiceTab(ServiceValues &values, QWidget *parent) : QWidget(parent), values_(values)
{
    setObjectName(QStringLiteral("ServiceTab"));
    GroupBox1 = makeIdentityGroup("GroupBox1", QStringLiteral("Серийный номер"), Edit3, "Edit3", Button3,
                                  "Button3", Button4, "Button4", this);
    // The serial number takes digits only; the name takes any characters.
    installDigitsOnly(Edit3);
    GroupBox2 = makeIdentityGroup("GroupBox2", QStringLiteral("Наименование прибора"), Edit4, "Edit4", Button5,
                                  "Button5", Button6, "Button6", this);
    Button15 = makeButton("Button15", QIcon(), QStringLiteral("Параметризировать модем"), this);
    Button19 = makeButton("Button19", QIcon(), QStringLiteral("Очистить настройки"), this);
    Button7 = makeButton("Button7", QIcon(), QStringLiteral("Удалить архив"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    for (QPushButton *b : {Button15, Button19, Button7}) {
        auto *row = new QHBoxLayout;
        row->addWidget(b);
        row->addStretch(1);
        layout->addLayout(row);
    }
    layout->addStretch(1);

    takeEdits(Edit3, values_.serial, this);
    takeEdits(Edit4, values_.name, this);
    // The destructor replaces this listener with an empty one so showValues is not called on a
    // destroyed tab.
    values_.changed.listen([this] { showValues(); });
}

ServiceTab::~ServiceTab() { values_.changed.listen({}); }

void ServiceTab::showValues()
{
    showUncut(Edit3, values_.serial);
    showUncut(Edit4, values_.name);
}

} // namespace olmar
