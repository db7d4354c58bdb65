// Runs one Destroy on a given file in a process whose address space is limited to what it uses
// after start-up plus a given headroom, and prints the box that the action showed.
// Usage: memory_limit_probe FILE HEADROOM_MIB

#include "ui/action_frame.h"
#include "ui/main_application.h"
#include "ui/platform_dialogs.h"

#include <QApplication>
#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

class PrintingDialogs final : public shatterwick::PlatformDialogs {
public:
    QString choose_file(QWidget*) override { return {}; }
    void show_error(QWidget*, QString const& text) override { shown("Error", text); }
    void show_info(QWidget*, QString const& text) override { shown("Info", text); }

private:
    static void shown(char const* title, QString const& text)
    {
        std::printf("box: %s: %s\n", title, text.toUtf8().constData());
        std::fflush(stdout);
    }
};

// The size of the address space now, from /proc/self/statm (in pages).
rlim_t address_space_in_use()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * 4096;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    MainApplication window;
    PrintingDialogs dialogs;
    window.action_frame->use_dialogs(dialogs);
    window.action_frame->file_name = QString::fromLocal8Bit(argv[1]);

    rlimit const limit { address_space_in_use() + std::strtoul(argv[2], nullptr, 10) * 1024 * 1024, RLIM_INFINITY };
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    window.action_frame->destruct_group();
    std::printf("still running\n");
    return 0;
}
