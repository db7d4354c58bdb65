#pragma once

// The platform's modal dialogs that the panel's actions use: the open-file dialog and the two
// message boxes. The running program uses the real Qt dialogs; tests answer them without blocking.

#include <QString>

class QWidget;

namespace shatterwick {

class PlatformDialogs {
public:
    virtual ~PlatformDialogs() = default;

    // The full path of one existing file chosen by the user, or an empty string on cancel.
    virtual QString choose_file(QWidget* parent) = 0;
    // A modal error box titled "Error"; returns once the user has closed it.
    virtual void show_error(QWidget* parent, QString const& text) = 0;
    // A modal information box titled "Info"; returns once the user has closed it.
    virtual void show_info(QWidget* parent, QString const& text) = 0;
};

// The toolkit's own file dialog and message boxes.
PlatformDialogs& qt_dialogs();

} // namespace shatterwick
