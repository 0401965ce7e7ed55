#include "store/files/QuestionFile.h"

#include "store/base/Plural.h"
#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"

#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace QuestionFile {
namespace {

// The start of a refused line as an error message may quote it: short, without control characters.
QString shown(const QString &line)
{
    constexpr int Quoted = 60;
    QString start = line.left(Quoted);
    for (QChar &c : start)
        if (c.category() == QChar::Other_Control)
            c = QChar(0xFFFD);
    return line.size() > Quoted ? start + QStringLiteral("…") : start;
}

} // namespace

std::map<int, QString> parse(const QByteArray &content, const QString &fileName, int expectedCount)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(content);
    if (decoder.hasError())
        throw StoreError(QStringLiteral("Файл «%1» не в кодировке UTF-8.").arg(fileName));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    std::map<int, QString> questions;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const auto fail = [&](const QString &why) {
            throw StoreError(QStringLiteral("Файл «%1», строка %2: %3: «%4»").arg(fileName).arg(i + 1).arg(why, shown(line)));
        };
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            fail(QStringLiteral("нет знака табуляции между номером и текстом"));
        bool ok = false;
        const int number = line.left(tab).trimmed().toInt(&ok);
        if (!ok)
            fail(QStringLiteral("номер вопроса не является целым числом"));
        if (number < 1 || number > expectedCount)
            fail(QStringLiteral("номер вопроса вне пределов от 1 до %1").arg(expectedCount));
        const QString question = line.mid(tab + 1).trimmed();
        if (question.isEmpty())
            fail(QStringLiteral("пустой текст вопроса"));
        if (question.size() > MaxTextLength)
            fail(QStringLiteral("текст вопроса длиннее %1 (%2)")
                     .arg(Plural::counted(MaxTextLength, {QStringLiteral("знака"), QStringLiteral("знаков"), QStringLiteral("знаков")}))
                     .arg(question.size()));
        const auto control = std::find_if(question.begin(), question.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
        if (control != question.end())
            fail(QStringLiteral("в тексте вопроса управляющий символ с кодом %1").arg(control->unicode()));
        if (!questions.emplace(number, question).second)
            fail(QStringLiteral("вопрос %1 встречается повторно").arg(number));
    }
    if (static_cast<int>(questions.size()) != expectedCount) {
        for (int number = 1; number <= expectedCount; ++number)
            if (!questions.count(number))
                throw StoreError(QStringLiteral("Файл «%1»: нет вопроса с номером %2 (нужны все номера от 1 до %3).")
                                     .arg(fileName).arg(number).arg(expectedCount));
    }
    return questions;
}

std::map<int, QString> read(const QString &path, int expectedCount)
{
    return parse(BoundedFile::read(path, BoundedFile::QuestionFileCap), path, expectedCount);
}

} // namespace QuestionFile
