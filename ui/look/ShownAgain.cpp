/*
 * Rereads a shown window's cursor only while it is merely browsing.
 */
#include "ui/look/ShownAgain.h"

#include "store/cursor/TableCursor.h"

namespace ShownAgain {

void refresh(TableCursor &cursor)
{
    if (cursor.state() == TableCursor::State::Browse)
        cursor.refresh();
}

} // namespace ShownAgain
