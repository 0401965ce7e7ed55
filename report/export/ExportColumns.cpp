#include "report/export/ExportColumns.h"

#include "engine/FollowUp.h"
#include "engine/ResultCaptions.h"
#include "engine/ScoringKey.h"
#include "store/base/Fields.h"
#include "store/transfer/FollowUpColumns.h"

namespace ExportColumns {
namespace {

std::vector<ExportColumn> makeColumns(const ExportOptions &options)
{
    using K = ColumnKind;
    namespace R = ResultField;
    std::vector<ExportColumn> columns = {
        // The results grid's columns, in its order; their captions are the grid's (set below).
        {R::F, {}, QStringLiteral("Фамилия обследуемого"), K::Text},
        {R::I, {}, QStringLiteral("Имя обследуемого"), K::Text},
        {R::O, {}, QStringLiteral("Отчество обследуемого"), K::Text},
        {R::CH, {}, QStringLiteral("Номер воинской части"), K::Text},
        {R::DAT, {}, QStringLiteral("Дата обследования"), K::Date},
        {R::LOG, {},
         QStringLiteral("Уровень лжи, баллы (наибольший 13; результат с уровнем лжи выше 10 не считается объективным)"), K::Integer},
        {R::PRSten, {}, QStringLiteral("Поведенческая регуляция, стены от 1 до 10"), K::Integer},
        {R::KPSten, {}, QStringLiteral("Коммуникативный потенциал, стены от 1 до 10"), K::Integer},
        {R::MNSten, {}, QStringLiteral("Морально-нравственная нормативность, стены от 1 до 10"), K::Integer},
        {R::Leg4Sten, {}, QStringLiteral("Оценка по шкале 4-ого уровня, стены от 1 до 10"), K::Integer},
        {R::Leg4Grup, {},
         QStringLiteral("Группа профессиональной пригодности: 1, 2 или 3 (1 — наилучшая адаптация)"), K::Integer},
        // The other stored fields.
        {R::NN, QStringLiteral("№ записи"), QStringLiteral("Номер записи результата в базе данных"), K::Integer},
        {R::PRIM, QStringLiteral("Примечание"), QStringLiteral("Примечание к обследованию"), K::Text},
        {R::PR, QStringLiteral("Повед. регуляция, баллы"), QStringLiteral("Поведенческая регуляция, сырые баллы"), K::Integer},
        {R::KP, QStringLiteral("Коммуникативный потенциал, баллы"), QStringLiteral("Коммуникативный потенциал, сырые баллы"), K::Integer},
        {R::MN, QStringLiteral("М-н нормативность, баллы"), QStringLiteral("Морально-нравственная нормативность, сырые баллы"), K::Integer},
        {R::Leg4, QStringLiteral("Баллы 4-ого уровня, сумма"), QStringLiteral("Сумма сырых баллов трёх шкал (PR + KP + MN)"), K::Integer},
        {R::Uuid, QStringLiteral("Идентификатор"), QStringLiteral("Уникальный идентификатор результата"), K::Text},
        {R::Answers, QStringLiteral("Протокол ответов"),
         QStringLiteral("Номера заданных вопросов с ответами (Д — да, Н — нет) в том порядке, в каком они задавались"), K::Text},
        {R::StartedAt, QStringLiteral("Начало"), QStringLiteral("Начало обследования (ГГГГ-ММ-ДДTЧЧ:ММ:СС, местное время)"), K::Text},
        {R::EndedAt, QStringLiteral("Окончание"), QStringLiteral("Окончание обследования (ГГГГ-ММ-ДДTЧЧ:ММ:СС, местное время)"), K::Text},
        {R::NetSeconds, QStringLiteral("Чистое время, с"),
         QStringLiteral("Время, затраченное на ответы, в секундах (без перерывов)"), K::Integer},
        {R::Resumed, QStringLiteral("Возобновлений"),
         QStringLiteral("Сколько раз обследование продолжалось после прерывания"), K::Integer},
    };
    if (options.followUp) {
        namespace U = FollowUpColumns;
        QStringList decisions;
        for (int decision = FollowUpDecision::First; decision <= FollowUpDecision::Last; ++decision)
            decisions << QStringLiteral("%1 — «%2»").arg(decision).arg(FollowUpDecision::words(decision));
        columns.push_back({U::Count, QStringLiteral("Записей о беседах"), QStringLiteral("Сколько записей о беседах по результату"),
                           K::Integer});
        columns.push_back({U::TalkDate, QStringLiteral("Дата беседы"), QStringLiteral("Дата последней беседы"), K::Date});
        columns.push_back({U::Decision, QStringLiteral("Решение"),
                           QStringLiteral("Решение последней записи: ") + decisions.join(QStringLiteral(", ")), K::Integer});
        columns.push_back({U::DueDate, QStringLiteral("Повторное обследование к"),
                           QStringLiteral("Дата, к которой назначено повторное обследование"), K::Date});
        columns.push_back({U::Note, QStringLiteral("Заметка о беседе"), QStringLiteral("Заметка последней записи"), K::Text});
        columns.push_back({U::RecordedBy, QStringLiteral("Записал"), QStringLiteral("Кто сделал последнюю запись"), K::Text});
    }
    if (options.answerTimes)
        columns.push_back({R::AnswerTimes, QStringLiteral("Время ответов, мс"),
                           QStringLiteral("Миллисекунды от показа вопроса до ответа, через пробел, в порядке протокола ответов"),
                           K::Text});
    for (size_t index = 0; index < ResultGridCaptions.size(); ++index) {
        Q_ASSERT(columns[index].field == ResultGridCaptions[index].field);
        columns[index].caption = ResultGridCaptions[index].text();
    }
    for (int question = 1; question <= ScoringKey::QuestionCount; ++question) {
        const QString name = QStringLiteral("Q%1").arg(question);
        columns.push_back({name, name,
                           QStringLiteral("Ответ на вопрос %1: 1 — «Да», 0 — «Нет», пусто — вопрос не задавался").arg(question),
                           K::Item, question});
    }
    for (int question = 1; options.answerTimes && question <= ScoringKey::QuestionCount; ++question) {
        const QString name = QStringLiteral("T%1").arg(question);
        columns.push_back({name, name,
                           QStringLiteral("Время ответа на вопрос %1 в миллисекундах, пусто — не записано").arg(question),
                           K::ItemTime, question});
    }
    return columns;
}

} // namespace

const std::vector<ExportColumn> &all(const ExportOptions &options)
{
    static const std::vector<ExportColumn> made[] = {makeColumns({false, false}), makeColumns({true, false}),
                                                     makeColumns({false, true}), makeColumns({true, true})};
    return made[(options.answerTimes ? 1 : 0) + (options.followUp ? 2 : 0)];
}

QStringList storedFields(const ExportOptions &options)
{
    QStringList fields;
    for (const ExportColumn &column : all(options))
        if (column.kind != ColumnKind::Item && column.kind != ColumnKind::ItemTime)
            fields << column.field;
    return fields;
}

} // namespace ExportColumns
