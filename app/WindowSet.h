#pragma once

// Creates the nine windows in their fixed order, running each creation handler under the guard
// so that a failing one is reported and start-up goes on; and destroys them at the end.
namespace WindowSet {

void create();
void destroy();

} // namespace WindowSet
