#pragma once

// The program's nine windows and the three table cursors they work on. create() makes the
// cursors, the start and question windows (each creation handler under the guard, so a failing
// one is reported and start-up goes on), reads the reference documents, and sets up the other
// windows to be made at their first use, each then handed the cursors and the state it reads and
// connected to the windows that answer what it asks for: the route table. destroy() takes it all
// down again.
namespace WindowSet {

void create();
void destroy();

} // namespace WindowSet
