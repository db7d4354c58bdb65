#pragma once

// Sizes that count characters or lines of a widget's own font, as the layout specifies them.

class QWidget;

namespace shatterwick {

// The width of `characters` average characters of the widget's font, in pixels.
int text_width(QWidget const* widget, int characters);

} // namespace shatterwick
