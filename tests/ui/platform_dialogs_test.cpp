#include "ui/platform_dialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace shatterwick;

namespace {

// Runs `answer` on the modal dialog once it is up, as the user would, from the event loop.
void when_modal_dialog_shows(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    // Ticks that find no modal dialog yet just wait for the next. Stopping before answering makes
    // one arming answer one dialog, and deleteLater() keeps this lambda's captures alive until it
    // has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon { QMessageBox::NoIcon };
    int buttons { 0 };
};

SeenBox close_box_and_report(std::function<void()> show)
{
    SeenBox seen;
    // Capturing `seen` by reference works because show() returns only after the box has closed.
    when_modal_dialog_shows([&seen](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        ASSERT_NE(box, nullptr);
        seen = { box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()) };
        box->accept();
    });
    show();
    return seen;
}

} // namespace

TEST(QtDialogs, BoxesCarryTheirTitleTextAndOneButton)
{
    QWidget window;
    window.show();
    auto const error = close_box_and_report([&] { qt_dialogs().show_error(&window, "Could not save file!"); });
    EXPECT_EQ(error.title, "Error");
    EXPECT_EQ(error.text, "Could not save file!");
    EXPECT_EQ(error.icon, QMessageBox::Critical);
    EXPECT_EQ(error.buttons, 1);

    auto const info = close_box_and_report([&] { qt_dialogs().show_info(&window, "New file has been created!"); });
    EXPECT_EQ(info.title, "Info");
    EXPECT_EQ(info.text, "New file has been created!");
    EXPECT_EQ(info.icon, QMessageBox::Information);
    EXPECT_EQ(info.buttons, 1);
}

TEST(QtDialogs, FileDialogReturnsTheChosenPathOrNothing)
{
    QTemporaryDir folder;
    QString const chosen = folder.filePath("bridge.group");
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QWidget window;
    window.show();

    when_modal_dialog_shows([&](QWidget* dialog) {
        auto* file_dialog = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(file_dialog, nullptr);
        EXPECT_EQ(file_dialog->fileMode(), QFileDialog::ExistingFile);
        // Typed into the name field, as the user types it: a selection made from outside goes
        // unseen while that field has the focus.
        auto* name = file_dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText(chosen);
        static_cast<QDialog*>(file_dialog)->accept();
    });
    EXPECT_EQ(qt_dialogs().choose_file(&window), chosen);

    when_modal_dialog_shows([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
    EXPECT_EQ(qt_dialogs().choose_file(&window), QString());
}
