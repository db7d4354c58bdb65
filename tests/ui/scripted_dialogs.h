#pragma once

// Answers the panel's dialogs from a script and records every box shown, together with what
// standard output held at that moment.

#include "ui/platform_dialogs.h"

#include "support/stdout_capture.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace shatterwick::testing_support {

struct ShownBox {
    QString title;
    QString text;
    std::string stdout_before; // What had been printed when the box came up.
};

class ScriptedDialogs final : public PlatformDialogs {
public:
    explicit ScriptedDialogs(StdoutCapture const& captured)
        : output(captured)
    {
    }

    QString choose_file(QWidget*) override { return file_answers.isEmpty() ? QString() : file_answers.takeFirst(); }
    void show_error(QWidget*, QString const& text) override { boxes.push_back({ "Error", text, output.text() }); }
    void show_info(QWidget*, QString const& text) override { boxes.push_back({ "Info", text, output.text() }); }

    QStringList file_answers; // What the open-file dialog returns, in turn; empty means cancelled.
    std::vector<ShownBox> boxes;

private:
    StdoutCapture const& output;
};

} // namespace shatterwick::testing_support
