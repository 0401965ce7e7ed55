#pragma once

// Qt's own dialogs (the print preview and the print dialog) speak Russian.
namespace QtTranslation {

// Loads Qt's Russian translation once; false when it is not installed on this machine.
bool install();

} // namespace QtTranslation
