#include "ui/file_drop.h"

#include "ui/action_frame.h"

#include "group_file/group_file_name.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMetaObject>
#include <QMimeData>
#include <QOperatingSystemVersion>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>

namespace {

// The chosen file is only read: a drag offered only as a move, after which its source would
// delete the file, is refused.
Qt::DropAction taking_action(Qt::DropActions possible)
{
    if (possible & Qt::CopyAction)
        return Qt::CopyAction;
    if (possible & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

} // namespace

namespace shatterwick {

std::optional<QString> dropped_file(QMimeData const& data)
{
    QList<QUrl> const urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    QUrl url = urls.front();
    // A file URL may name a host. "localhost" is this machine; another host is a file of this
    // machine only where the system names network files by their host (Windows' \\server\share).
    // Elsewhere its local form "//host/path" would be read as "/path" here.
    if (url.host().compare("localhost", Qt::CaseInsensitive) == 0)
        url.setHost(QString());
    if (!url.host().isEmpty() && QOperatingSystemVersion::currentType() != QOperatingSystemVersion::Windows)
        return std::nullopt;
    QString const path = url.toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir())
        return std::nullopt;
    return path;
}

} // namespace shatterwick

FileDrop::FileDrop(QWidget* window, ActionFrame* taking_panel)
    : QObject(window)
    , panel(taking_panel)
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    // The box takes drags on its viewport, where a file would become its path in the text.
    panel->readme->viewport()->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::DragEnter && event->type() != QEvent::DragMove && event->type() != QEvent::Drop)
        return false;
    // A drag enter and a drag move are drop events too, that do not drop.
    auto* drag = static_cast<QDropEvent*>(event);
    if (!drag->mimeData()->hasUrls())
        return false; // Text, which only the instructions box takes.
    std::optional<QString> const file = shatterwick::dropped_file(*drag->mimeData());
    Qt::DropAction const action = taking_action(drag->possibleActions());
    if (!file || action == Qt::IgnoreAction) {
        drag->ignore();
        return true;
    }
    drag->setDropAction(action);
    drag->accept();
    if (event->type() == QEvent::Drop) {
        // A group file is taken at once, so that a press that follows the drop, even in the same
        // batch of the window system's events, runs on it. Another ending is answered by the box
        // once the drop has ended: the program the file came from waits for the drop's answer,
        // and would wait as long as the box stood.
        if (shatterwick::has_group_ending(file->toStdU16String())) {
            panel->take_chosen_file(*file);
        } else {
            QMetaObject::invokeMethod(
                panel, [panel = panel, path = *file] { panel->take_chosen_file(path); }, Qt::QueuedConnection);
        }
    }
    return true;
}
