// Shows the tool's window as the program does and prints how it looks: the style Qt chose, the
// colour scheme it read from the system, and how light the drawn window is (0 to 255).

#include "ui/main_application.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleHints>

#include <cstdio>

namespace {

char const* scheme_name(Qt::ColorScheme scheme)
{
    switch (scheme) {
    case Qt::ColorScheme::Dark:
        return "dark";
    case Qt::ColorScheme::Light:
        return "light";
    default:
        return "unknown";
    }
}

// The mean lightness of what the window draws, over all its pixels.
int drawn_lightness(QWidget& window)
{
    QImage const image = window.grab().toImage();
    long long total = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            total += QColor(image.pixel(x, y)).lightness();
    long long const pixels = static_cast<long long>(image.width()) * image.height();
    return pixels > 0 ? static_cast<int>(total / pixels) : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    MainApplication window;
    window.show();
    QApplication::processEvents();
    std::printf("style=%s scheme=%s drawn=%d\n", qPrintable(QApplication::style()->name()),
        scheme_name(QGuiApplication::styleHints()->colorScheme()), drawn_lightness(window));
    return 0;
}
