#pragma once

// The tool's one window: a fixed-size top-level widget with an empty container above the panel,
// so that the panel stands at the bottom. It holds the panel and nothing else of its own; a file
// dropped on it goes to the panel (file_drop.h).

#include <QWidget>

class ActionFrame;

class MainApplication final : public QWidget {
    Q_OBJECT
public:
    MainApplication();

    ActionFrame* action_frame { nullptr };

protected:
    // A close during a run waits for the run to end as Cancel ends it, then closes the window.
    void closeEvent(QCloseEvent* event) override;
    // The window system's close reaches the window here even while the modal progress window
    // blocks it, where Qt drops it before closeEvent(); during a run it stops the run all the same.
    bool nativeEvent(QByteArray const& eventType, void* message, qintptr* result) override;
};
