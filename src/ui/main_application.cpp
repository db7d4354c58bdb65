#include "ui/main_application.h"

#include "ui/action_frame.h"
#include "ui/close_request.h"
#include "ui/file_drop.h"

#include <QCloseEvent>
#include <QVBoxLayout>

MainApplication::MainApplication()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The empty container takes all the height the panel leaves over.
    auto* container = new QWidget(this);
    container->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(container, 1);

    // Fixed size in device-independent pixels; the window never follows its content.
    setMinimumSize(650, 220);
    setMaximumSize(650, 220);
    setWindowTitle("Shatterwick v" SHATTERWICK_SHORT_VERSION);

    action_frame = new ActionFrame(this);
    auto* panel_place = new QVBoxLayout;
    panel_place->setContentsMargins(5, 5, 5, 5);
    panel_place->addWidget(action_frame, 0, Qt::AlignHCenter);
    layout->addLayout(panel_place);

    // A file dropped on the window is taken as the file button takes the dialog's choice.
    new FileDrop(this, action_frame);
}

void MainApplication::closeEvent(QCloseEvent* event)
{
    if (action_frame->stop_run_for_close()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool MainApplication::nativeEvent(QByteArray const& eventType, void* message, qintptr* result)
{
    if (shatterwick::is_close_request(eventType, message) && action_frame->stop_run_for_close()) {
        *result = 0;
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}
