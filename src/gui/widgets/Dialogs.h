#pragma once
// Every message box and question of the program goes through Dialogs, so tests can give
// scripted answers and see what was shown.

#include <QString>

class QWidget;

namespace olmar {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Information icon, OK button.
    virtual void information(const QString &text, const QString &caption) = 0;
    // Question icon, Yes and No buttons; true when the answer is Yes.
    virtual bool question(const QString &text, const QString &caption) = 0;
    // The error box that shows the text of an error that ended an operation.
    virtual void error(const QString &text) = 0;
};

// The real boxes, over QMessageBox.
class MessageBoxDialogs final : public Dialogs {
public:
    explicit MessageBoxDialogs(QWidget *parent = nullptr) : parent_(parent) {}
    void setParent(QWidget *parent) { parent_ = parent; }
    void information(const QString &text, const QString &caption) override;
    bool question(const QString &text, const QString &caption) override;
    void error(const QString &text) override;

private:
    QWidget *parent_;
};

} // namespace olmar
