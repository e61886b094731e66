#pragma once
// The real message boxes of the program, over QMessageBox.

#include "core/connection/Dialogs.h"

class QWidget;

namespace olmar {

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
