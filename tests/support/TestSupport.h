#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TableCursor;

// A data folder of its own for one test: a fresh database with the shipped placeholder
// questions and, when asked, the two documents.
class TempDataFolder
{
public:
    enum Contents { Missing, Empty, DatabaseOnly, Full }; // Missing: the folder does not exist
    explicit TempDataFolder(Contents contents = Full);

    QString path() const; // ends with '/'
    QString databaseFile() const;
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

// A cursor over `table` of the folder's database, open.
std::unique_ptr<TableCursor> openCursor(const TempDataFolder &folder, const QString &table);

namespace TestData {
QString sourceDir();
QString questionSource();  // data/Vopros.txt
QString toolPath();        // the built ustoyan-bd
QString programPath();     // the built ustoyan
} // namespace TestData
