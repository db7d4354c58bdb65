#include "ui/main_application.h"

#include "ui/action_frame.h"

#include "support/stdout_capture.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace shatterwick::testing_support;

// The suite is named after the class it tests: in this namespace `MainApplication` is the fixture,
// and the window itself `::MainApplication`.
namespace main_application_tests {

namespace {

constexpr char const* instructions = "1) Set the destruction percentage\n"
                                     "2) Choose a .Group file name and hit the Destroy! button.\n"
                                     "3) A new .Group file will be generated with the suffix: _destroyed.\n"
                                     "* Blocks that already have damage defined will not be affected!\n";

class MainApplication : public testing::Test {
protected:
    void SetUp() override
    {
        StdoutCapture output;
        window = std::make_unique<::MainApplication>();
        printed_at_start = output.text();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        frame = window->action_frame;
    }

    // A widget's place in the window's own coordinates.
    static QRect in_window(QWidget const* widget)
    {
        return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    }

    std::unique_ptr<::MainApplication> window;
    ActionFrame* frame { nullptr };
    std::string printed_at_start;
};

} // namespace

TEST_F(MainApplication, StartsWithTheTextsAndValuesOfAFreshRun)
{
    EXPECT_EQ(printed_at_start, "100\n");
    EXPECT_EQ(window->windowTitle(), "Shatterwick v1.2");
    EXPECT_EQ(frame->file_name, std::nullopt); // No file yet; the button shows "...".
    EXPECT_EQ(frame->destruction_percentage.value(), 100);
    EXPECT_EQ(frame->destruction_levels, QList<int>({ 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0 }));
    EXPECT_EQ(frame->readme->toPlainText().toStdString(), instructions);
    EXPECT_EQ(frame->file_name_header->text(), "File name of the group:");
    EXPECT_EQ(frame->set_filename->text(), "...");
    EXPECT_EQ(frame->destruct_action->text(), "Destroy!");
    EXPECT_EQ(frame->destruction_percentage_menu->parentWidget(), frame->line_1);
    EXPECT_EQ(frame->set_filename->parentWidget(), frame->line_2);
    EXPECT_EQ(frame->destruct_action->parentWidget(), frame->line_3);

    auto const captions = frame->line_1->findChildren<QLabel*>();
    ASSERT_EQ(captions.size(), 1);
    EXPECT_EQ(captions.front()->text(), "Destruction percentage: ");

    QStringList menu_entries;
    for (int i = 0; i < frame->destruction_percentage_menu->count(); ++i)
        menu_entries << frame->destruction_percentage_menu->itemText(i);
    EXPECT_EQ(menu_entries, QStringList({ "100", "90", "80", "70", "60", "50", "40", "30", "20", "10", "0" }));
    EXPECT_EQ(frame->destruction_percentage_menu->currentText(), "100");
}

TEST_F(MainApplication, KeepsItsFixedSize)
{
    EXPECT_EQ(window->minimumSize(), QSize(650, 220));
    EXPECT_EQ(window->maximumSize(), QSize(650, 220));
    window->resize(900, 500);
    EXPECT_EQ(window->size(), QSize(650, 220));
    window->resize(300, 100);
    EXPECT_EQ(window->size(), QSize(650, 220));

    // A long file name neither widens the button nor the window.
    int const button_width = frame->set_filename->width();
    frame->set_filename->setText("Group File:  " + QString(300, 'x'));
    QApplication::processEvents();
    EXPECT_EQ(frame->set_filename->width(), button_width);
    EXPECT_EQ(window->size(), QSize(650, 220));
}

TEST_F(MainApplication, StacksThePanelAtTheBottomInItsOrder)
{
    QRect const panel = in_window(frame);
    EXPECT_EQ(panel.bottom(), 220 - 5 - 1);
    EXPECT_GT(panel.top(), 5); // The container above takes the spare height.

    QRect const readme = in_window(frame->readme);
    QRect const row_1 = in_window(frame->line_1);
    QRect const row_2 = in_window(frame->line_2);
    QRect const row_3 = in_window(frame->line_3);
    EXPECT_EQ(readme.top(), panel.top() + 20);
    EXPECT_EQ(row_1.top(), readme.bottom() + 1 + 20);
    EXPECT_EQ(row_2.top(), row_1.bottom() + 1);
    EXPECT_EQ(row_3.top(), row_2.bottom() + 1);
    EXPECT_EQ(row_3.bottom(), panel.bottom());

    // Rows 1 and 2 start at the panel's left edge with 20 pixels before their first widget;
    // the instructions and row 3 stand in the middle of the panel.
    EXPECT_EQ(row_1.left(), panel.left());
    EXPECT_EQ(row_2.left(), panel.left());
    EXPECT_EQ(in_window(frame->file_name_header).left(), panel.left() + 20);
    // A box wider than the panel (a large default font) cannot be centred; it starts at the left
    // and the window cuts it off, as it never grows.
    if (readme.width() <= panel.width())
        EXPECT_NEAR(readme.center().x(), panel.center().x(), 1);
    else
        EXPECT_EQ(readme.left(), panel.left());
    EXPECT_NEAR(in_window(frame->destruct_action).center().x(), panel.center().x(), 1);
    EXPECT_EQ(in_window(frame->destruct_action).top(), row_3.top() + 5);
}

TEST_F(MainApplication, InstructionBoxShowsExactlyThreeLines)
{
    QTextEdit* readme = frame->readme;
    QTextDocument* document = readme->document();
    auto const line
        = [&](int n) { return document->documentLayout()->blockBoundingRect(document->findBlockByNumber(n)); };
    int const visible_height = readme->viewport()->height();
    EXPECT_LE(line(2).bottom(), visible_height);
    EXPECT_GE(line(3).top(), visible_height);
    // No instruction line wraps: each of the four is one line of the box.
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(document->findBlockByNumber(n).layout()->lineCount(), 1) << n;

    // The fourth line comes into view when the box is scrolled.
    readme->verticalScrollBar()->setValue(readme->verticalScrollBar()->maximum());
    EXPECT_GT(readme->verticalScrollBar()->value(), 0);
}

TEST_F(MainApplication, PickingALevelChangesOnlyTheLevel)
{
    StdoutCapture output;
    QComboBox* menu = frame->destruction_percentage_menu;
    menu->setFocus();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(frame->destruction_percentage.value(), 70);
    EXPECT_EQ(menu->currentText(), "70");
    QTest::keyClick(menu, Qt::Key_End);
    EXPECT_EQ(frame->destruction_percentage.value(), 0);
    EXPECT_EQ(output.text(), "");
    EXPECT_EQ(frame->file_name, std::nullopt);
    EXPECT_EQ(frame->set_filename->text(), "...");

    // The menu is bound to the value: it shows whatever level is in force.
    frame->destruction_percentage = 20;
    EXPECT_EQ(menu->currentText(), "20");
}

TEST_F(MainApplication, EveryControlIsReachableByTab)
{
    frame->readme->setFocus();
    ASSERT_TRUE(frame->readme->hasFocus());
    QWidget* const expected[] = { frame->destruction_percentage_menu, frame->set_filename, frame->destruct_action };
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    EXPECT_EQ(frame->readme->toPlainText().toStdString(), instructions); // Tab typed no character.

    for (QWidget* control :
        { static_cast<QWidget*>(frame->readme), static_cast<QWidget*>(frame->destruction_percentage_menu),
            static_cast<QWidget*>(frame->set_filename), static_cast<QWidget*>(frame->destruct_action) })
        EXPECT_FALSE(control->accessibleName().isEmpty() && control->property("text").toString().isEmpty());
}

} // namespace main_application_tests
