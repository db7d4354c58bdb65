#pragma once

// The panel of the window: the instructions, the level chooser, the file button and the
// Destroy! button, with the two actions behind the buttons. It holds the user's two choices
// for as long as the window is open; reading and saving files is left to group_file.

#include "group_file/destroy_group_file.h"

#include <QList>
#include <QProperty>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class DestroyProgressWindow;
class MainApplication;
class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;

namespace shatterwick {
class PlatformDialogs;
}

class ActionFrame final : public QWidget {
    Q_OBJECT
public:
    explicit ActionFrame(MainApplication* parent);

    // The command of the file button: asks for a group file and accepts it by its ending.
    void set_file_name();
    // Accepts `chosen`, a path as the open-file dialog returns it, by its ending, or says why not:
    // the file button's dialog and a file dropped on the window both end here. Empty: cancelled.
    void take_chosen_file(QString const& chosen);
    // The command of the Destroy! button: writes the "_destroyed.Group" copy of the chosen file.
    void destruct_group();

    // A close of the window while a run is under way: the run ends as Cancel ends it, and the
    // window closes once it has. False if no run is under way, and the window may close at once.
    bool stop_run_for_close();

    // Lets tests answer the dialogs; the window uses the toolkit's own.
    void use_dialogs(shatterwick::PlatformDialogs& replacement) { dialogs = &replacement; }

    // How "Destroy!" runs a Destroy; destroy_group_file at the level in force unless a test, to
    // slow the run down, gives another.
    using DestroyRun
        = std::function<shatterwick::DestroyOutcome(QString const& chosen, int level, shatterwick::DestroyProgress&)>;
    void use_destroy_run(DestroyRun replacement) { destroy_run = std::move(replacement); }

    // The panel's fields, in the order construction sets them.
    MainApplication* parent { nullptr }; // The window that holds the panel; not owned.
    std::optional<QString> file_name; // The accepted group file; none until a choice is accepted.
    QProperty<int> destruction_percentage; // The level in force; the menu shows and sets it.
    QList<int> destruction_levels;

    QTextEdit* readme { nullptr };
    // The rows are plain containers without a border of their own.
    QWidget* line_1 { nullptr };
    QComboBox* destruction_percentage_menu { nullptr };
    QWidget* line_2 { nullptr };
    QLabel* file_name_header { nullptr };
    QPushButton* set_filename { nullptr }; // The file button; a press runs set_file_name().
    QWidget* line_3 { nullptr };
    QPushButton* destruct_action { nullptr };

private:
    void build_readme();
    void build_level_row();
    void build_file_row();
    void build_destroy_row();
    void show_level();

    shatterwick::PlatformDialogs* dialogs { nullptr };
    // A run is under way: the run's input shield keeps the user's presses off the panel, but
    // assistive technology can still press a button directly, and the panel starts nothing then.
    bool destroying { false };
    DestroyProgressWindow* running_progress { nullptr }; // The run's, while it goes on; not owned.
    bool close_asked { false };
    DestroyRun destroy_run { [](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
        return shatterwick::destroy_group_file(chosen, level, {}, &progress);
    } };
    QPropertyNotifier level_shown; // Keeps the menu on the level that destruction_percentage holds.
};
