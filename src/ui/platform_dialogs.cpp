#include "ui/platform_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace shatterwick {

namespace {

class QtDialogs final : public PlatformDialogs {
public:
    // No title, filter or start folder of our own: the platform's defaults apply.
    QString choose_file(QWidget* parent) override { return QFileDialog::getOpenFileName(parent); }

    void show_error(QWidget* parent, QString const& text) override { QMessageBox::critical(parent, "Error", text); }

    void show_info(QWidget* parent, QString const& text) override { QMessageBox::information(parent, "Info", text); }
};

} // namespace

PlatformDialogs& qt_dialogs()
{
    static QtDialogs dialogs;
    return dialogs;
}

} // namespace shatterwick
