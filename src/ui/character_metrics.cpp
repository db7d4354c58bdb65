/*
 * Multiplies the widget font's average character width, so wider text can exceed the result.
 */
#include "ui/character_metrics.h"

#include <QFontMetrics>
#include <QWidget>

namespace shatterwick {

int text_width(QWidget const* widget, int characters)
{
    return widget->fontMetrics().averageCharWidth() * characters;
}

} // namespace shatterwick
