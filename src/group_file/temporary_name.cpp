/*
 * Picks one character by an index from Qt's global generator.
 */
#include "group_file/temporary_name.h"

#include <QRandomGenerator>

namespace shatterwick {

namespace {

constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

} // namespace

char random_name_letter()
{
    // Less one, so the terminating NUL is never drawn.
    return letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))];
}

} // namespace shatterwick
