#pragma once

#include <QString>

// The user's own folder of the program, ~/.local/share/ustoyan ($XDG_DATA_HOME/ustoyan): the
// installed program's data folder ("Bd") and the outbox of results waiting for their database.
// The program and its tool (ustoyan-bd) share it. What the program makes there is its user's
// alone (store/PrivateFiles): folders 0700, files 0600.
namespace UserDataFolder {

QString path();
// Where earlier versions kept the outbox (~/.local/share/Устоянь/outbox.sqlite).
QString earlierOutboxPath();

} // namespace UserDataFolder
