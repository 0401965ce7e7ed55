#pragma once

#include <QIcon>

// The grids' current-row marker: a filled triangle pointing at the row, drawn as a shape, so it
// shows whatever fonts the machine has.
namespace RowMarker {

// The marker's side in device-independent pixels: it fits the narrowest row header.
constexpr int Size = 10;

// The marker, drawn once in the palette's text colour.
QIcon icon();

} // namespace RowMarker
