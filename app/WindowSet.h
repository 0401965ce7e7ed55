#pragma once

// The program's nine windows and the three table cursors they work on. create() makes the
// cursors, then the windows in their fixed order (each creation handler under the guard, so a
// failing one is reported and start-up goes on), hands every window the cursors and the state it
// reads, and connects what each window asks for to the windows that answer it: the route table.
// destroy() takes it all down again.
namespace WindowSet {

void create();
void destroy();

} // namespace WindowSet
