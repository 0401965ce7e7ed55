/*
 * Shows the earlier follow-up records of one result and adds a new one. The constructor builds the
 * form, applies decisionChanged() to the first choice and loads the history; the record button
 * calls record() and closes the dialog only on success. The due-date box's enabled state carries
 * the decision's rule: decisionChanged() sets it and record() reads it. The database is opened for
 * each read or write and not kept while the user types.
 */
#include "ui/views/FollowUpDialog.h"

#include "engine/FollowUp.h"
#include "store/database/FollowUpTable.h"
#include "ui/look/Guard.h"
#include "ui/look/MessageBoxes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString recordLine(const FollowUpRecord &record)
{
    QString line = dateText(record.talkDate) + QStringLiteral(" — ") + FollowUpDecision::words(record.decision);
    // An invalid due date stands for none, and an empty note is left out with its colon.
    if (record.dueDate.isValid())
        line += QStringLiteral(" к ") + dateText(record.dueDate);
    if (!record.note.isEmpty())
        line += QStringLiteral(": ") + record.note;
    // Only the constant pattern goes through arg(), so a percent sign typed in the note is not
    // taken for a placeholder.
    return line + QStringLiteral(" (%1)").arg(record.recordedBy);
}

QDateEdit *dateBox(const QDate &date)
{
    auto *box = new QDateEdit(date);
    box->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    box->setCalendarPopup(true);
    return box;
}

} // namespace

FollowUpDialog::FollowUpDialog(const QString &folder, const ResultCard &card, const QString &resultUuid, QWidget *parent)
    : QDialog(parent)
    , m_folder(folder)
    , m_resultUuid(resultUuid)
    , m_history(new QLabel)
    , m_talk(dateBox(QDate::currentDate()))
    , m_decision(new QComboBox)
    , m_due(dateBox(QDate::currentDate().addMonths(3)))
    , m_note(new QPlainTextEdit)
    , m_record(new QPushButton(QStringLiteral("Записать")))
{
    setObjectName(QStringLiteral("FollowUpDialog"));
    setWindowTitle(QStringLiteral("Беседа по результату"));
    auto *who = new QLabel(QStringLiteral("%1, В/Ч %2, обследован %3 (результат № %4)")
                               .arg(card.fullName(), card.unit, dateText(card.date))
                               .arg(card.number));
    // Plain text keeps characters such as "<" in the card's data from being read as markup; the
    // history label, which shows typed notes, needs the same.
    who->setTextFormat(Qt::PlainText);
    who->setWordWrap(true);
    m_history->setTextFormat(Qt::PlainText);
    m_history->setWordWrap(true);
    // The decision's code travels as item data, so readers use currentData() and do not depend on
    // the row. The loop requires the codes from First to Last to be contiguous.
    for (int decision = FollowUpDecision::First; decision <= FollowUpDecision::Last; ++decision)
        m_decision->addItem(FollowUpDecision::words(decision), decision);
    // Otherwise Tab would be typed into the note and the keyboard could not move on to the
    // buttons.
    m_note->setTabChangesFocus(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Дата беседы:"), m_talk);
    form->addRow(QStringLiteral("Решение:"), m_decision);
    form->addRow(QStringLiteral("Повторное обследование к:"), m_due);
    form->addRow(QStringLiteral("Заметка:"), m_note);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(m_record, QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    // Through this layout the dialog becomes the parent of the widgets created without one, and so
    // deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(who);
    layout->addWidget(m_history);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Connected after the list is filled, so filling it triggers nothing; the direct call further
    // down sets the first state.
    connect(m_decision, &QComboBox::currentIndexChanged, this, [this] { decisionChanged(); });
    // When record() returns false or throws, accept() is not reached, and the dialog stays open
    // with the input intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Guard::guarded([this] {
        if (record())
            accept();
    }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    decisionChanged();
    Guard::guarded([this] { showHistory(); });
    // The height is taken after the history is loaded, so that its text counts.
    resize(560, sizeHint().height());
}

void FollowUpDialog::showHistory()
{
    HeldDatabase db(m_folder);
    const QList<FollowUpRecord> records = FollowUpTable::forResult(*db, m_resultUuid);
    if (records.isEmpty()) {
        m_history->setText(QStringLiteral("Записей о беседах по этому результату ещё нет."));
        return;
    }
    QStringList lines{QStringLiteral("Записано раньше (записи не изменяются; исправление — новая запись):")};
    for (const FollowUpRecord &record : records)
        lines << QStringLiteral("• ") + recordLine(record);
    m_history->setText(lines.join(QLatin1Char('\n')));
}

void FollowUpDialog::decisionChanged()
{
    // Disabling the box keeps its date, so returning to the earlier decision brings back the date
    // already chosen.
    m_due->setEnabled(FollowUpDecision::needsDueDate(m_decision->currentData().toInt()));
}

bool FollowUpDialog::record()
{
    FollowUpRecording::Request request;
    request.resultUuid = m_resultUuid;
    request.talkDate = m_talk->date();
    request.decision = m_decision->currentData().toInt();
    // A disabled box still holds a date, which must not be recorded for a decision that has none.
    if (m_due->isEnabled())
        request.dueDate = m_due->date();
    request.note = m_note->toPlainText();
    // Checked before the database is opened, so a rejected form writes nothing.
    if (const QString problem = FollowUpRecording::problem(request); !problem.isEmpty()) {
        MessageBoxes::showPlain(problem);
        return false;
    }
    HeldDatabase db(m_folder);
    FollowUpRecording::record(*db, request);
    return true;
}
