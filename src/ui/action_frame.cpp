#include "ui/action_frame.h"

#include "damage/damage_pattern.h"
#include "group_file/destroy_group_file.h"
#include "group_file/group_file_name.h"
#include "ui/character_metrics.h"
#include "ui/destroy_progress_window.h"
#include "ui/diagnostics.h"
#include "ui/main_application.h"
#include "ui/platform_dialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// What the file button shows until a file is chosen.
constexpr char const* placeholder_file_name = "...";

constexpr char const* instructions = "1) Set the destruction percentage\n"
                                     "2) Choose a .Group file name and hit the Destroy! button.\n"
                                     "3) A new .Group file will be generated with the suffix: _destroyed.\n"
                                     "* Blocks that already have damage defined will not be affected!\n";

constexpr int side_padding = 4;

// The closest Qt form of a grooved border: a style sheet border, drawn in the palette's own colours.
void give_grooved_border(QWidget* widget, char const* type, int border)
{
    widget->setStyleSheet(
        QString("%1 { border: %2px groove palette(mid); padding: 2px %3px; }").arg(type).arg(border).arg(side_padding));
}

// A push button `characters` wide with a grooved border of 4 pixels.
QPushButton* make_grooved_button(QString const& text, QWidget* parent, int characters)
{
    constexpr int border = 4;
    auto* button = new QPushButton(text, parent);
    give_grooved_border(button, "QPushButton", border);
    button->setFixedWidth(shatterwick::text_width(button, characters) + 2 * (border + side_padding));
    return button;
}

// A plain container that only holds a row of widgets, with the row's outer spacing.
QWidget* make_row(QWidget* parent, QMargins spacing)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(spacing);
    layout->setSpacing(0);
    return row;
}

} // namespace

ActionFrame::ActionFrame(MainApplication* window)
    : QWidget(window)
    , parent(window)
    , dialogs(&shatterwick::qt_dialogs())
{
    destruction_levels = QList<int>(shatterwick::destruction_levels.begin(), shatterwick::destruction_levels.end());
    destruction_percentage = destruction_levels.front();
    shatterwick::print_line(QString::number(destruction_percentage.value()));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    build_readme();
    build_level_row();
    build_file_row();
    build_destroy_row();

    // The rows are placed only now, below the instructions, in their order.
    layout->addWidget(line_1, 0, Qt::AlignLeft);
    layout->addWidget(line_2, 0, Qt::AlignLeft);
    layout->addWidget(line_3, 0, Qt::AlignHCenter);

    setTabOrder(readme, destruction_percentage_menu);
    setTabOrder(destruction_percentage_menu, set_filename);
    setTabOrder(set_filename, destruct_action);
}

void ActionFrame::build_readme()
{
    readme = new QTextEdit(this);
    readme->setObjectName("readme");
    readme->setAccessibleName("Instructions");
    readme->setAcceptRichText(false);
    readme->setTabChangesFocus(true);
    readme->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    readme->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->addSpacing(20);
    layout->addWidget(readme, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    readme->setPlainText(instructions);

    // 70 characters wide, and exactly three lines high: the viewport ends where the fourth line
    // begins. The box lays its own document out only once it has a size, so a copy is measured.
    std::unique_ptr<QTextDocument> const probe(readme->document()->clone());
    int const frame = readme->frameWidth();
    int const viewport_width = shatterwick::text_width(readme, 70) + 2 * static_cast<int>(probe->documentMargin());
    probe->setTextWidth(viewport_width);
    auto const fourth_line = probe->documentLayout()->blockBoundingRect(probe->findBlockByNumber(3));
    readme->setFixedSize(viewport_width + readme->verticalScrollBar()->sizeHint().width() + 2 * frame,
        static_cast<int>(fourth_line.top()) + 2 * frame);
}

void ActionFrame::build_level_row()
{
    line_1 = make_row(this, QMargins(20, 0, 20, 0));
    auto* caption = new QLabel("Destruction percentage: ", line_1);
    line_1->layout()->addWidget(caption);

    destruction_percentage_menu = new QComboBox(line_1);
    destruction_percentage_menu->setObjectName("destruction_percentage_menu");
    for (int level : destruction_levels)
        destruction_percentage_menu->addItem(QString::number(level));
    destruction_percentage_menu->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    destruction_percentage_menu->setMinimumContentsLength(5);
    give_grooved_border(destruction_percentage_menu, "QComboBox", 2); // The toolkit's usual frame width.
    destruction_percentage_menu->setAccessibleName("Destruction percentage");
    caption->setBuddy(destruction_percentage_menu);
    static_cast<QHBoxLayout*>(line_1->layout())->addWidget(destruction_percentage_menu, 0, Qt::AlignVCenter);

    // The menu sets the level, and shows whatever level is in force.
    show_level();
    connect(destruction_percentage_menu, &QComboBox::activated, this,
        [this](int index) { destruction_percentage = destruction_levels.value(index, destruction_percentage); });
    level_shown = destruction_percentage.addNotifier([this] { show_level(); });
}

void ActionFrame::build_file_row()
{
    line_2 = make_row(this, QMargins(20, 0, 20, 0));
    file_name_header = new QLabel("File name of the group:", line_2);
    file_name_header->setObjectName("file_name_header");
    line_2->layout()->addWidget(file_name_header);

    set_filename = make_grooved_button(placeholder_file_name, line_2, 80);
    set_filename->setObjectName("set_filename");
    // No accessible name of its own: assistive technology reads the text it shows, the chosen
    // file, and announces the caption through the buddy relation.
    file_name_header->setBuddy(set_filename);
    static_cast<QHBoxLayout*>(line_2->layout())->addWidget(set_filename, 0, Qt::AlignVCenter);
    connect(set_filename, &QPushButton::clicked, this, &ActionFrame::set_file_name);
}

void ActionFrame::build_destroy_row()
{
    line_3 = make_row(this, QMargins(20, 5, 20, 5));
    destruct_action = make_grooved_button("Destroy!", line_3, 12);
    destruct_action->setObjectName("destruct_action");
    line_3->layout()->addWidget(destruct_action);
    connect(destruct_action, &QPushButton::clicked, this, &ActionFrame::destruct_group);
}

void ActionFrame::show_level()
{
    int const index = static_cast<int>(destruction_levels.indexOf(destruction_percentage.value()));
    if (index >= 0 && index != destruction_percentage_menu->currentIndex())
        destruction_percentage_menu->setCurrentIndex(index);
}

void ActionFrame::set_file_name()
{
    if (destroying)
        return;
    take_chosen_file(dialogs->choose_file(window()));
}

void ActionFrame::take_chosen_file(QString const& chosen)
{
    if (destroying)
        return;
    if (!shatterwick::has_group_ending(chosen.toStdU16String())) {
        dialogs->show_error(window(), "Not a .Group file!");
        shatterwick::print_line("invalid file name");
        return;
    }
    shatterwick::print_line(chosen.right(6));
    // Backslashes on Windows; elsewhere the path stays as the dialog returned it.
    file_name = QDir::toNativeSeparators(chosen);
    set_filename->setText("Group File:  " + *file_name);
    shatterwick::print_line(*file_name);
}

namespace {

// Marks a run as under way for as long as it lasts, however it ends, an exception included: a
// panel left marked would ignore every later press.
class RunUnderWay {
public:
    RunUnderWay(bool& destroying, DestroyProgressWindow*& running, DestroyProgressWindow& progress)
        : flag(destroying)
        , slot(running)
    {
        flag = true;
        slot = &progress;
    }
    ~RunUnderWay()
    {
        flag = false;
        slot = nullptr;
    }
    RunUnderWay(RunUnderWay const&) = delete;
    RunUnderWay& operator=(RunUnderWay const&) = delete;

private:
    bool& flag;
    DestroyProgressWindow*& slot;
};

} // namespace

bool ActionFrame::stop_run_for_close()
{
    if (!destroying)
        return false;
    close_asked = true;
    running_progress->stop();
    return true;
}

void ActionFrame::destruct_group()
{
    using shatterwick::DestroyOutcome;
    if (destroying)
        return;
    auto outcome = DestroyOutcome::read_failed; // No file is chosen yet: none to read.
    if (file_name) {
        DestroyProgressWindow progress(window());
        RunUnderWay const under_way(destroying, running_progress, progress);
        outcome = destroy_run(*file_name, destruction_percentage.value(), progress);
        // The progress window's end and the box take a moment of their own.
        progress.answer_now();
    }
    if (close_asked) {
        // The user closed the window during the run: it ended as Cancel ends it, and nothing is said.
        close_asked = false;
        window()->close();
        return;
    }
    switch (outcome) {
    case DestroyOutcome::cancelled:
        return; // The user asked for it: nothing was made, and nothing is said.
    case DestroyOutcome::read_failed:
        dialogs->show_error(window(), "Could not read Group file!");
        return;
    case DestroyOutcome::save_failed:
        dialogs->show_error(window(), "Could not save file!");
        return;
    case DestroyOutcome::created:
        dialogs->show_info(window(), "New file has been created!");
        return;
    }
}
