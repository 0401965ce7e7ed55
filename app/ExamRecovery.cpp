#include "app/ExamRecovery.h"

#include "app/Windows.h"
#include "engine/ExaminationSession.h"
#include "engine/InterruptedExamination.h"
#include "engine/OperatorLock.h"
#include "engine/ScoringKey.h"
#include "store/folder/DataFolder.h"
#include "store/keeping/ExamJournal.h"
#include "store/keeping/ResultOutbox.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"
#include "ui/lock/UnlockPrompt.h"

#include <QTimer>

#include <exception>
#include <optional>

namespace ExamRecovery {
namespace {

QString personOf(const JournalHead &head)
{
    QStringList names;
    for (int part = 0; part < 3; ++part)
        if (!head.card.value(part).trimmed().isEmpty())
            names << head.card.value(part).trimmed();
    return names.join(u' ');
}

QString beganText(const JournalHead &head)
{
    return QStringLiteral("%1 в %2").arg(head.startedAt.toString(QStringLiteral("dd.MM.yyyy")),
                                        head.startedAt.toString(QStringLiteral("HH:mm")));
}

QString offerText(const JournalContents &journal)
{
    const JournalHead &head = journal.head;
    return QStringLiteral("Обследование «%1» (подразделение «%2»), начатое %3, прервано на вопросе %4 из %5.\n\n"
                          "Продолжить это обследование?")
        .arg(personOf(head), head.card.value(3).trimmed(), beganText(head))
        .arg(journal.answers.size() + 1)
        .arg(ScoringKey::QuestionCount);
}

// Every question was answered before the program ended: nothing is asked again, the result is
// stored now.
QString answeredText(const JournalContents &journal)
{
    const JournalHead &head = journal.head;
    return QStringLiteral("Обследование «%1» (подразделение «%2»), начатое %3, было завершено: на все %4 "
                          "вопросов даны ответы, но программа закрылась раньше, чем результат был записан.\n\n"
                          "Результат обследования сейчас будет записан.")
        .arg(personOf(head), head.card.value(3).trimmed(), beganText(head))
        .arg(ScoringKey::QuestionCount);
}

QString discardText(const JournalContents &journal)
{
    return QStringLiteral("Ответы прерванного обследования «%1» (%2 из %3) будут удалены, и продолжить его будет нельзя.\n\n"
                          "Удалить их?")
        .arg(personOf(journal.head))
        .arg(journal.answers.size())
        .arg(ScoringKey::QuestionCount);
}

QString elsewhereText(const QList<JournalContents> &journals)
{
    QStringList lines;
    for (const JournalContents &journal : journals)
        lines << QStringLiteral("«%1», начато %2, — база данных «%3»")
                     .arg(personOf(journal.head), beganText(journal.head), journal.head.databaseName);
    return QStringLiteral("Прерванные обследования других баз данных ожидают продолжения при работе с ними:\n%1")
        .arg(lines.join(u'\n'));
}

// A journal of this database's identifier made at another place: this database looks like a copy
// of that one (a copied or moved folder, a restored backup), so nothing is offered here.
QString copyText(const QList<JournalContents> &journals, const DatabaseRef &current)
{
    QStringList lines;
    for (const JournalContents &journal : journals)
        lines << QStringLiteral("«%1», начато %2, — база данных «%3»")
                     .arg(personOf(journal.head), beganText(journal.head), journal.head.databaseName);
    return QStringLiteral("Прерванные обследования ожидают продолжения в той базе данных, в которой они начаты:\n%1\n\n"
                          "Открытая база данных «%2» похожа на копию той базы данных (скопированная или перенесённая "
                          "папка, восстановленная резервная копия), поэтому продолжить их здесь нельзя. Они будут "
                          "предложены, когда программа откроет ту базу данных.")
        .arg(lines.join(u'\n'), current.name);
}

// Only the operator may continue or discard someone's examination: in examinee mode the
// password comes first, the person named. Without it the journal waits for the next start.
bool operatorAdmits(const JournalContents &journal)
{
    OperatorLock *lock = windows().lock;
    if (!lock)
        return true;
    return UnlockPrompt::open(*lock, QStringLiteral("Найдено прерванное обследование «%1» (подразделение «%2»), начатое %3. "
                                                    "Продолжить или удалить его может только психолог.")
                                         .arg(personOf(journal.head), journal.head.card.value(3).trimmed(),
                                              beganText(journal.head)));
}

// Continued on the question window, in place of the start window, in examinee mode.
void continueExamination(const JournalContents &journal)
{
    if (OperatorLock *lock = windows().lock)
        lock->examinationStarted();
    windows().form2->continueExamination(journal);
    windows().form1->hide();
    windows().form2->show();
}

} // namespace

void offer()
{
    const ExamJournal::Found found = ExamJournal::findAll();
    for (const QString &text : found.setAside)
        MessageBoxes::showPlain(text);

    if (found.journals.isEmpty())
        return;
    // A database that cannot be opened was reported when the windows opened their tables: the
    // journals wait for the next start, unsaid.
    std::optional<DatabaseRef> opened;
    try {
        opened = DatabaseRef::current();
    } catch (const std::exception &) {
        return;
    }
    const DatabaseRef &current = *opened;
    const DatabaseIdentity here = current.identity();
    QList<JournalContents> ours;
    QList<JournalContents> copied;
    QList<JournalContents> elsewhere;
    for (const JournalContents &journal : found.journals) {
        const DatabaseIdentity meant{journal.head.databaseId, journal.head.databaseName, journal.head.databasePlace};
        (meant.sameAs(here) ? ours : meant.looksLikeCopyOf(here) ? copied : elsewhere).append(journal);
    }
    if (!copied.isEmpty())
        MessageBoxes::showPlain(copyText(copied, current));
    if (!elsewhere.isEmpty())
        MessageBoxes::showPlain(elsewhereText(elsewhere));

    const ResultOutbox outbox = ResultOutbox::standard();
    for (const JournalContents &journal : ours) {
        switch (InterruptedExamination::stageOf(journal, DataFolder::path(), outbox)) {
        case InterruptedExamination::Stage::Settled: // stored or kept before the program ended
            ExamJournal::remove(journal.filePath);
            continue;
        case InterruptedExamination::Stage::Answered: // no decision is left: the result is stored
            MessageBoxes::showPlain(answeredText(journal));
            continueExamination(journal);
            return;
        case InterruptedExamination::Stage::Answering:
            break;
        }
        if (!operatorAdmits(journal))
            continue;
        if (MessageBoxes::question(offerText(journal))) {
            continueExamination(journal);
            return;
        }
        if (MessageBoxes::question(discardText(journal)))
            ExamJournal::remove(journal.filePath);
    }
}

void offerWhenShown()
{
    QTimer::singleShot(0, [] { Guard::guarded(&offer); });
}

} // namespace ExamRecovery
