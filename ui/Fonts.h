#pragma once

// The windows name the classic Windows fonts; where a machine lacks them, their metric-compatible
// Liberation substitutes are used, keeping Cyrillic intact.
namespace Fonts {

void installSubstitutes();

} // namespace Fonts
