/*
 * Holds the anchor names that tie the program's help links to places in the guide, as constants,
 * so that a misspelt one fails to compile instead of leading nowhere. The values are bare names: a
 * link adds "#", while GuideDocument::hasAnchor() expects them without it. all() gathers them so
 * that they can be checked against a guide in one loop. Being inline, each constant is one object
 * for the whole program, however many files include it.
 */
#pragma once

#include <QString>
#include <QStringList>

// The guide's sections that the program links to, by their stable anchors (each chapter marks
// them with `<a id="…"></a>` before the heading). A message that names a problem links to its
// section here, e.g. "#" + GuideSections::DatabaseLocked.
namespace GuideSections {

// The windows' sections (F1).
inline const QString About = QStringLiteral("about");
inline const QString Guide = QStringLiteral("guide");
// Names of several words are joined by hyphens. The comparison is exact, so the constant and the
// id in the chapter have to change together.
inline const QString StartWindow = QStringLiteral("start-window");
inline const QString Register = QStringLiteral("register");
inline const QString Instruction = QStringLiteral("instruction");
inline const QString Questions = QStringLiteral("questions");
inline const QString Password = QStringLiteral("password");
inline const QString ExamineeMode = QStringLiteral("examinee-mode");
inline const QString ResultsWindow = QStringLiteral("results-window");
inline const QString Explanation = QStringLiteral("explanation");
inline const QString CorrectionMethods = QStringLiteral("correction-methods");
inline const QString Profile = QStringLiteral("profile");
inline const QString Protocol = QStringLiteral("protocol");
inline const QString Summary = QStringLiteral("summary");
// A Russian heading such as "Печать" yields only "печать" by itself; the Latin name is found
// because an id line before the heading supplies it.
inline const QString Printing = QStringLiteral("printing");
inline const QString Export = QStringLiteral("export");
inline const QString GroupSession = QStringLiteral("group-session");
inline const QString Copies = QStringLiteral("copies");
inline const QString Restore = QStringLiteral("restore");
inline const QString Check = QStringLiteral("check");
inline const QString AfterCrash = QStringLiteral("after-crash");

// The messages at start-up.
inline const QString Messages = QStringLiteral("messages");
inline const QString NoDataFolder = QStringLiteral("no-data-folder");
inline const QString NoDatabaseFile = QStringLiteral("no-database-file");
inline const QString TableMissing = QStringLiteral("table-missing");
inline const QString NewerVersion = QStringLiteral("newer-version");
inline const QString NotADatabase = QStringLiteral("not-a-database");
inline const QString DatabaseDamaged = QStringLiteral("database-damaged");
inline const QString DatabaseLocked = QStringLiteral("database-locked");
inline const QString DatabaseReadOnly = QStringLiteral("database-read-only");
inline const QString DatabaseUnavailable = QStringLiteral("database-unavailable");
inline const QString NoPermission = QStringLiteral("no-permission");
inline const QString UpgradeFailed = QStringLiteral("upgrade-failed");
inline const QString ServerUnreachable = QStringLiteral("server-unreachable");
inline const QString ServerSettings = QStringLiteral("server-settings");
inline const QString LibraryMissing = QStringLiteral("library-missing");
inline const QString DataFolderNotCreated = QStringLiteral("data-folder-not-created");
inline const QString DocumentsNotLoaded = QStringLiteral("documents-not-loaded");
inline const QString DocumentRefused = QStringLiteral("document-refused");
inline const QString ResultsWaiting = QStringLiteral("results-waiting");
// Anchors are compared whole, so this one and "results-waiting" need an id each; neither stands in
// for the other.
inline const QString ResultsWaitingCopy = QStringLiteral("results-waiting-copy");
inline const QString InterruptedExamination = QStringLiteral("interrupted-examination");
inline const QString JournalsElsewhere = QStringLiteral("journals-elsewhere");
inline const QString JournalDamaged = QStringLiteral("journal-damaged");
inline const QString OutboxDamaged = QStringLiteral("outbox-damaged");
inline const QString IdentityFailed = QStringLiteral("identity-failed");
inline const QString NoDisplay = QStringLiteral("no-display");

// Every anchor above, for the check that the guide has each.
inline QStringList all()
{
    // Kept by hand: a constant missing from this list still compiles and works in links, but a
    // check that walks the list passes over it. The 47 names stand in the order of their
    // declarations, which makes a gap easy to find.
    return {About, Guide, StartWindow, Register, Instruction, Questions, Password, ExamineeMode, ResultsWindow,
            Explanation, CorrectionMethods, Profile, Protocol, Summary, Printing, Export, GroupSession, Copies,
            Restore, Check, AfterCrash, Messages, NoDataFolder, NoDatabaseFile, TableMissing, NewerVersion,
            NotADatabase, DatabaseDamaged, DatabaseLocked, DatabaseReadOnly, DatabaseUnavailable, NoPermission,
            UpgradeFailed, ServerUnreachable, ServerSettings, LibraryMissing, DataFolderNotCreated,
            DocumentsNotLoaded, DocumentRefused, ResultsWaiting, ResultsWaitingCopy, InterruptedExamination,
            JournalsElsewhere, JournalDamaged, OutboxDamaged, IdentityFailed, NoDisplay};
}

} // namespace GuideSections
