#include "store/database/Schema.h"

#include "store/base/Fields.h"
#include "store/base/StoreError.h"
#include "store/database/Database.h"
#include "store/database/DatabaseIdentity.h"
#include "store/database/FollowUpTable.h"
#include "store/database/SettingsTable.h"
#include "store/database/Transaction.h"

#include <QSqlQuery>

#include <initializer_list>
#include <optional>

namespace {

std::vector<TableDef> makeTables()
{
    using K = FieldKind;
    namespace R = ResultField;
    namespace P = RegisterField;
    namespace Q = QuestionField;
    const auto def = [](QLatin1String name, K kind) { return FieldDef{name, kind}; };
    return {
        {Tables::Register, P::Id,
         {def(P::F, K::Text), def(P::I, K::Text), def(P::O, K::Text), def(P::CH, K::Text), def(P::Prim, K::Text)},
         QString()},
        {Tables::Questions, QString(), {def(Q::NumVopros, K::Integer), def(Q::Vopros, K::Text)}, QString()},
        {Tables::Results, R::NN,
         {def(R::NN, K::Integer), def(R::F, K::Text), def(R::I, K::Text), def(R::O, K::Text), def(R::CH, K::Text),
          def(R::PRIM, K::Text), def(R::DAT, K::Date), def(R::LOG, K::Integer), def(R::PR, K::Integer),
          def(R::KP, K::Integer), def(R::MN, K::Integer), def(R::Leg4, K::Integer), def(R::Leg4Sten, K::Integer),
          def(R::Leg4Grup, K::Integer), def(R::PRSten, K::Integer), def(R::KPSten, K::Integer),
          def(R::MNSten, K::Integer), def(R::Answers, K::Text), def(R::Uuid, K::Text), def(R::AnswerTimes, K::Text),
          def(R::StartedAt, K::Text), def(R::EndedAt, K::Text), def(R::NetSeconds, K::Integer), def(R::Resumed, K::Integer),
          def(R::KeyId, K::Text), def(R::LongestRun, K::Integer), def(R::MeanAnswerMs, K::Integer)},
         R::Uuid},
    };
}

struct Column
{
    QString name;
    QString type;
};

std::optional<QString> storedName(Database &db, const QString &table)
{
    const QVariant name = db.scalar(db.dialect().tableLookupSql(), {table}, table);
    return name.isNull() ? std::nullopt : std::optional<QString>(name.toString());
}

std::vector<Column> columnsOf(Database &db, const QString &stored)
{
    std::vector<Column> columns;
    QSqlQuery query = db.runRepeatable(db.dialect().columnsSql(), {stored}, stored);
    while (query.next())
        columns.push_back({query.value(0).toString(), query.value(1).toString()});
    return columns;
}

bool hasColumn(const std::vector<Column> &columns, const QString &name)
{
    return std::any_of(columns.begin(), columns.end(),
                       [&](const Column &column) { return column.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// The steps below bring databases made by earlier versions of the program, which were all SQLite
// files, up to date; a database on another engine is created at the present version.

void addAnswers(Database &db)
{
    const auto results = storedName(db, Tables::Results);
    if (results && !hasColumn(columnsOf(db, *results), ResultField::Answers))
        db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(Dialect::quoted(*results), Dialect::quoted(ResultField::Answers)));
}

// The register gets a key of its own that is never reused; the old row ids become the keys, so
// the natural order stays as it was.
void keyTheRegister(Database &db)
{
    const auto stored = storedName(db, Tables::Register);
    if (!stored)
        return;
    const std::vector<Column> columns = columnsOf(db, *stored);
    if (hasColumn(columns, RegisterField::Id))
        return;
    const QString rebuilt = Dialect::quoted(*stored + QStringLiteral("_rebuilt"));
    QStringList definitions{Dialect::quoted(RegisterField::Id) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")};
    QStringList names;
    for (const Column &column : columns) {
        definitions << (Dialect::quoted(column.name) + QLatin1Char(' ') + column.type).trimmed();
        names << Dialect::quoted(column.name);
    }
    const QString copied = names.join(QLatin1Char(','));
    db.run(QStringLiteral("CREATE TABLE %1 (%2)").arg(rebuilt, definitions.join(QStringLiteral(", "))));
    db.run(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT rowid, %3 FROM %4 ORDER BY rowid")
               .arg(rebuilt, Dialect::quoted(RegisterField::Id), copied, Dialect::quoted(*stored)));
    db.run(QStringLiteral("DROP TABLE %1").arg(Dialect::quoted(*stored)));
    db.run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, Dialect::quoted(*stored)));
}

// Every result gets its unique identifier; existing ones get random ones.
void identifyResults(Database &db)
{
    const auto stored = storedName(db, Tables::Results);
    if (!stored)
        return;
    const QString table = Dialect::quoted(*stored);
    const QString uuid = Dialect::quoted(ResultField::Uuid);
    if (!hasColumn(columnsOf(db, *stored), ResultField::Uuid))
        db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(table, uuid));
    db.run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %2 IS NULL").arg(table, uuid, db.dialect().uuidExpression()));
    // Rows sharing an identifier (put there by hand) would stop the unique index and the upgrade:
    // every one of them stays, all but the first with an identifier of its own.
    const QString key = Dialect::quoted(db.dialect().keyColumn(*Schema::table(Tables::Results)));
    db.run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 NOT IN (SELECT min(%4) FROM %1 GROUP BY %2)")
               .arg(table, uuid, db.dialect().uuidExpression(), key));
    db.run(db.dialect().uniqueIndexSql(*stored, ResultField::Uuid));
}

// Adds the result fields a table lacks, with their kinds; the type names are understood alike by
// every engine.
void addColumnsMissing(Database &db, const QString &stored, std::initializer_list<QLatin1String> fields)
{
    const std::vector<Column> present = columnsOf(db, stored);
    for (const QLatin1String field : fields) {
        if (hasColumn(present, field))
            continue;
        const bool integer = Schema::table(Tables::Results)->field(field)->kind == FieldKind::Integer;
        db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                   .arg(Dialect::quoted(stored), Dialect::quoted(field),
                        integer ? QStringLiteral("INTEGER") : QStringLiteral("TEXT")));
    }
}

// Results get the columns of how they were answered; those stored before keep them empty.
void addAnswerTiming(Database &db)
{
    if (const auto results = storedName(db, Tables::Results))
        addColumnsMissing(db, *results, {ResultField::AnswerTimes, ResultField::StartedAt, ResultField::EndedAt,
                                         ResultField::NetSeconds, ResultField::Resumed});
}

Schema::FiguresOfAnswers &installedFigures()
{
    static Schema::FiguresOfAnswers figures = nullptr;
    return figures;
}

// Results get their scoring key's identifier (unknown for those stored before: left empty) and
// the figures of how they were answered, worked out from their stored answers.
void addKeyAndFigures(Database &db)
{
    const auto results = storedName(db, Tables::Results);
    if (!results)
        return;
    namespace R = ResultField;
    addColumnsMissing(db, *results, {R::KeyId, R::LongestRun, R::MeanAnswerMs});
    const Schema::FiguresOfAnswers figuresOf = installedFigures();
    if (!figuresOf)
        return;
    const QString table = Dialect::quoted(*results);
    const QString key = Dialect::quoted(db.dialect().keyColumn(*Schema::table(Tables::Results)));
    QSqlQuery rows = db.run(QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %2 IS NOT NULL")
                                .arg(key, Dialect::quoted(R::Answers), Dialect::quoted(R::AnswerTimes), table));
    QList<std::pair<QVariant, Schema::AnswerFigures>> found;
    while (rows.next())
        found.append({rows.value(0), figuresOf(rows.value(1).toString(), rows.value(2).toString())});
    rows.finish();
    const QString update = QStringLiteral("UPDATE %1 SET %2 = %3, %4 = %5 WHERE %6 = %7")
                               .arg(table, Dialect::quoted(R::LongestRun), db.dialect().placeholder(1),
                                    Dialect::quoted(R::MeanAnswerMs), db.dialect().placeholder(2), key,
                                    db.dialect().placeholder(3));
    for (const auto &[number, figures] : found)
        db.runRepeatable(update, {figures.longestRun, figures.meanAnswerMs, number});
}

void keepCounts(Database &db)
{
    for (const TableDef &def : Schema::tables())
        if (const auto stored = storedName(db, def.name))
            for (const QString &sql : db.dialect().keptCountSetupSql(def.name, *stored))
                db.run(sql);
}

void setVersion(Database &db)
{
    for (const QString &sql : db.dialect().setSchemaVersionSql(Schema::Version))
        db.run(sql);
}

} // namespace

const FieldDef *TableDef::field(const QString &fieldName) const
{
    for (const FieldDef &def : fields)
        if (def.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

namespace Schema {

const std::vector<TableDef> &tables()
{
    static const std::vector<TableDef> all = makeTables();
    return all;
}

const TableDef *table(const QString &name)
{
    for (const TableDef &def : tables())
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

int userVersion(Database &db)
{
    const QVariant version = db.scalar(db.dialect().schemaVersionSql());
    return version.isNull() ? -1 : version.toInt();
}

void create(Database &db)
{
    for (const TableDef &def : tables())
        for (const QString &sql : db.dialect().createTableSql(def))
            db.run(sql);
    DatabaseIdentity::establish(db);
    SettingsTable::establish(db);
    FollowUpTable::establish(db);
    setVersion(db);
}

void setFiguresOfAnswers(FiguresOfAnswers figures)
{
    installedFigures() = figures;
}

void upgrade(Database &db)
{
    upgrade(db, userVersion(db));
}

void upgrade(Database &db, int version)
{
    if (version >= Version)
        return;
    try {
        inTransaction(db.connection(), [&] {
            if (version < 2)
                addAnswers(db);
            if (version < 3) {
                keyTheRegister(db);
                identifyResults(db);
                keepCounts(db);
            }
            if (version < 4)
                DatabaseIdentity::establish(db);
            if (version < 5)
                addAnswerTiming(db);
            if (version < 6)
                SettingsTable::establish(db);
            if (version < 7) {
                addKeyAndFigures(db);
                FollowUpTable::establish(db);
            }
            setVersion(db);
        });
    } catch (const StoreError &error) {
        db.session().catalogue.reset();
        throw StoreError::upgradeFailed(db.location(), error.text());
    }
    db.session().catalogue.reset(); // the tables as they are now are read at the next look
}

} // namespace Schema
