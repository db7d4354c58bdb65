#pragma once

// Takes a file dropped on the window as the file button takes the dialog's choice. The drag of one
// local file is welcome anywhere on the window, over the instructions too, and its drop goes to the
// panel's file choice, which checks the ending; several files, a folder or anything that is not a
// local file is refused while it is dragged, as the dialog chooses none of them. A run's input
// shield keeps every drag off the window while the run goes on.

#include <QObject>
#include <QString>

#include <optional>

class ActionFrame;
class QMimeData;
class QWidget;

class FileDrop final : public QObject {
public:
    // Takes the files dropped on `window`, which holds `panel`, for the panel; neither is owned.
    // The instructions box keeps the text dragged onto it, but not a file.
    FileDrop(QWidget* window, ActionFrame* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ActionFrame* panel { nullptr };
};

namespace shatterwick {

// The path of the one local file that `data` carries, as the open-file dialog returns a path;
// none for several files, a folder, or anything else.
std::optional<QString> dropped_file(QMimeData const& data);

} // namespace shatterwick
