#pragma once

#include <QString>

// The user's own folder of the program, ~/.local/share/ustoyan ($XDG_DATA_HOME/ustoyan): the
// installed program's data folder ("Bd") and the outbox of results waiting for their database.
// The program and its tool (ustoyan-bd) share it. What the program makes there is its user's
// alone: folders 0700, files 0600.
namespace UserDataFolder {

QString path();
// Where earlier versions kept the outbox (~/.local/share/Устоянь/outbox.sqlite).
QString earlierOutboxPath();

// Makes `folder` (and its missing parents) and, when the program made it, readable by its owner
// only. False when it cannot be made.
bool makePrivateFolder(const QString &folder);

} // namespace UserDataFolder
