#pragma once

// Tests only: whether a grid's paint of a rich cell lays out all the
// characters of the text it reads (up to the read's own bounds) instead of
// what the cell's room shows, so that a paint cut to the room can be
// compared with the whole one, pixel for pixel. Off unless a test sets it.
// (Kept apart from the grid's header: a test switch should not make every
// user of the grid compile again.)
namespace richpaint {
bool LaysOutWholeText();
void SetLaysOutWholeText(bool Value);
} // namespace richpaint
