/*
 * Turns the rows of a sheet into a plan of entries and writes the accepted ones to the register.
 * Both prepare() overloads lead to the same pass: find the columns, read each row below the header
 * into an entry, then give it a fate by checks of its own text, of the register and of the rows
 * before it. add() takes that plan later and trusts only its Fate::Add marks, asking the register
 * again for each such person. fateText() and summary() word the same plan for the user.
 */
#include "store/transfer/RegisterImport.h"

#include "store/base/Fields.h"
#include "store/base/Plural.h"
#include "store/database/Database.h"
#include "store/database/Transaction.h"
#include "store/keeping/RegisterWriter.h"
#include "store/sheets/SheetFile.h"
#include "store/transfer/RecordIdentity.h"
#include "store/transfer/RegisterColumns.h"

#include <QHash>

namespace RegisterImport {
namespace {

// The four values that identify a person, in the order both lookups and addPerson() are given
// them; the note takes no part.
QVariantList personOf(const Entry &entry)
{
    return {entry.surname, entry.name, entry.patronymic, entry.unit};
}

QString cell(const SheetRow &row, int column)
{
    // A column of -1, which RegisterColumns leaves for a field the list lacks, reads as empty
    // text.
    return column < 0 ? QString() : row.cells.value(column).trimmed();
}

// A control character (other than none) or a character that could not be decoded: what a text
// field never holds.
bool holdsNonText(const QString &text)
{
    // Tabs and line breaks count too, but only inside a text: the callers have trimmed the ends,
    // and splitFullName() has already made them blanks.
    for (const QChar c : text)
        if ((c.unicode() < 0x20) || c.unicode() == 0x7F || c == QChar::ReplacementCharacter || c.category() == QChar::Other_Control)
            return true;
    return false;
}

bool hasLetter(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetter())
            return true;
    return false;
}

struct Named
{
    const QString &text;
    QString label; // «фамилия»
};

QString joined(const QStringList &words)
{
    // An empty list gives an empty text, a single word itself.
    if (words.size() < 2)
        return words.value(0);
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") + words.constLast();
}

QString characters(qint64 count)
{
    return Plural::counted(count, {QStringLiteral("знак"), QStringLiteral("знака"), QStringLiteral("знаков")});
}

// Why the register cannot take the entry, or an empty text.
QString refusalOf(const Entry &entry)
{
    // The entries refer to the texts of `entry` without copying them. The three names must stay
    // first, since the length and letter checks go by index.
    const QList<Named> fields{{entry.surname, QStringLiteral("фамилия")},
                              {entry.name, QStringLiteral("имя")},
                              {entry.patronymic, QStringLiteral("отчество")},
                              {entry.unit, QStringLiteral("номер В/Ч")}};
    // Checked before the rest because later messages quote the text itself.
    for (const Named &field : fields)
        if (holdsNonText(field.text))
            return QStringLiteral("%1 содержит не текст (управляющие знаки)").arg(field.label);
    QStringList blank;
    for (const Named &field : fields)
        if (field.text.isEmpty())
            blank << field.label;
    // One missing field needs a verb in its own gender, as in «не указано отчество»; several share
    // the plural below.
    if (blank.size() == 1) {
        static const QHash<QString, QString> verbs{{QStringLiteral("фамилия"), QStringLiteral("не указана")},
                                                   {QStringLiteral("имя"), QStringLiteral("не указано")},
                                                   {QStringLiteral("отчество"), QStringLiteral("не указано")},
                                                   {QStringLiteral("номер В/Ч"), QStringLiteral("не указан")}};
        return verbs.value(blank.constFirst()) + QLatin1Char(' ') + blank.constFirst();
    }
    if (!blank.isEmpty())
        return QStringLiteral("не указаны ") + joined(blank);
    // The unit is left out: it may be longer than NameLimit and consist of digits alone.
    for (int i = 0; i < 3; ++i) {
        const Named &field = fields[i];
        // Counted in code points, so a character that takes two QChars counts as one.
        const qint64 length = field.text.toUcs4().size();
        if (length > NameLimit)
            return QStringLiteral("%1 длиннее %2: «%3» — %4")
                .arg(field.label, characters(NameLimit), field.text, characters(length));
        if (!hasLetter(field.text))
            return QStringLiteral("%1 без единой буквы: «%2»").arg(field.label, field.text);
    }
    return {};
}

// Surname, name and patronymic from one «ФИО» cell: the first word, the second, the rest.
void splitFullName(const QString &text, Entry &entry)
{
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    entry.surname = words.value(0);
    entry.name = words.value(1);
    // Four words such as «A B C D» give the patronymic «C D»; with two words it stays empty and
    // refusalOf() refuses the entry.
    entry.patronymic = words.mid(2).join(QLatin1Char(' '));
}

// The text of a cell merged down over the rows below it stands for each of them.
QString mergedDown(const Sheet &sheet, int row, int column)
{
    // Only a merge within this one column counts. For one over rows 5 to 7, rows 6 and 7 get the
    // text of row 5, while row 5 itself does not match.
    for (const MergedCells &merge : sheet.merges)
        if (merge.left == column && merge.right == column && merge.top < row && row <= merge.bottom)
            return sheet.text(merge.top, merge.left).trimmed();
    return {};
}

QString fieldText(const Sheet &sheet, const SheetRow &row, int column)
{
    const QString text = cell(row, column);
    // A cell's own text goes before that of a merge.
    return text.isEmpty() && column >= 0 && !sheet.merges.isEmpty() ? mergedDown(sheet, row.number, column) : text;
}

} // namespace

qint64 Plan::count(Fate fate) const
{
    return std::count_if(entries.cbegin(), entries.cend(), [fate](const Entry &entry) { return entry.fate == fate; });
}

Plan prepare(Database &db, const Sheet &sheet, const QString &path)
{
    const RegisterColumns columns = RegisterColumns::find(sheet, path);
    Plan plan;
    plan.path = path;
    plan.sheetNames = sheet.sheetNames;
    plan.sheet = sheet.chosen;
    plan.headerRow = columns.headerRow;
    plan.ignoredColumns = columns.ignored;
    const RecordIdentity::Known known(db, {});
    QHash<QString, int> seen; // person → the row that named it first
    for (const SheetRow &row : sheet.rows) {
        if (row.number < columns.firstDataRow)
            continue;
        Entry entry;
        entry.row = row.number;
        if (columns.fullName >= 0) {
            splitFullName(fieldText(sheet, row, columns.fullName), entry);
        } else {
            entry.surname = fieldText(sheet, row, columns.surname);
            entry.name = fieldText(sheet, row, columns.name);
            entry.patronymic = fieldText(sheet, row, columns.patronymic);
        }
        entry.unit = fieldText(sheet, row, columns.unit);
        // Read without mergedDown(): a note merged over several rows stays with the first.
        entry.note = cell(row, columns.note);
        if (entry.surname.isEmpty() && entry.name.isEmpty() && entry.patronymic.isEmpty() && entry.unit.isEmpty()
            && entry.note.isEmpty())
            continue; // a row with text only in ignored columns
        entry.reason = refusalOf(entry);
        // The separator is a control character, which refusalOf() lets into no field, so two
        // different accepted persons cannot share a key.
        const QString key = QStringList{entry.surname, entry.name, entry.patronymic, entry.unit}.join(QChar(0x1F));
        // The order decides the fate: a refused or registered person never enters `seen`. If rows
        // 5, 7 and 9 name the same new person, row 5 is added and both others repeat row 5.
        if (!entry.reason.isEmpty()) {
            entry.fate = Fate::Refused;
        } else if (known.knowsPerson(personOf(entry))) {
            entry.fate = Fate::InRegister;
        } else if (seen.contains(key)) {
            entry.fate = Fate::Repeated;
            entry.reason = QStringLiteral("повторяет строку %1").arg(seen.value(key));
        } else {
            // The fate stays at its default, Fate::Add.
            seen.insert(key, entry.row);
        }
        plan.entries.append(std::move(entry));
    }
    return plan;
}

Plan prepare(Database &db, const QString &path, int sheet)
{
    return prepare(db, SheetFile::read(path, sheet), path);
}

qint64 add(Database &db, const Plan &plan)
{
    qint64 added = 0;
    inTransaction(db.connection(), [&] {
        // Read again inside the transaction: whoever added a person since the plan was made.
        RecordIdentity::Known known(db, {});
        // The fields stand in the order of the values given to batch.add() below; change both
        // together.
        RegisterWriter::Batch batch(db, {RegisterField::F, RegisterField::I, RegisterField::O, RegisterField::CH, RegisterField::Prim});
        for (const Entry &entry : plan.entries) {
            if (entry.fate != Fate::Add || known.knowsPerson(personOf(entry)))
                continue;
            // An empty note is passed as a null value, not as an empty text.
            batch.add({entry.surname, entry.name, entry.patronymic, entry.unit, entry.note.isEmpty() ? QVariant() : QVariant(entry.note)});
            // Keeps `known` in step with the batch, for the entries still to come.
            known.addPerson(personOf(entry));
            ++added;
        }
    });
    return added;
}

QString fateText(const Entry &entry)
{
    switch (entry.fate) {
    case Fate::Add:
        return QStringLiteral("будет добавлен");
    case Fate::InRegister:
        return QStringLiteral("уже есть в списке обследуемых");
    case Fate::Repeated:
        // The reason is already a full phrase here, while a refusal needs its prefix.
        return entry.reason;
    case Fate::Refused:
        return QStringLiteral("не принят: ") + entry.reason;
    }
    return {};
}

QString summary(const Plan &plan)
{
    // Each entry has exactly one fate, so the four numbers add up to the number of entries.
    return QStringLiteral("Будет добавлено: %1; уже есть в списке обследуемых: %2; повторов в списке: %3; не принято: %4.")
        .arg(plan.count(Fate::Add))
        .arg(plan.count(Fate::InRegister))
        .arg(plan.count(Fate::Repeated))
        .arg(plan.count(Fate::Refused));
}

} // namespace RegisterImport
