// Makes the one window and runs the event loop until the user closes it.

#include "ui/main_application.h"

#include <QApplication>
#include <QIcon>

int main(int, char** argv)
{
    // The tool takes no options of its own, and passes none to the toolkit.
    static int argument_count = 1;
    static char* arguments[] = { argv[0], nullptr };
    QApplication application(argument_count, arguments);
    QApplication::setWindowIcon(QIcon(":/icons/shatterwick.png"));
    // Lets the desktop match the window to its entry and icon.
    QApplication::setDesktopFileName("org.shatterwick.Shatterwick");

    MainApplication window;
    window.show();
    return application.exec();
}
