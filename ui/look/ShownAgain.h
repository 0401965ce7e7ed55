#pragma once

class TableCursor;

namespace ShownAgain {

// A window over `cursor` is being shown: it reads the table again, so other writers' changes
// show, and the current record stays where it still exists. A closed table is left to the error
// reported when it failed to open, and a change being made is left to its own save or abandon.
void refresh(TableCursor &cursor);

} // namespace ShownAgain
