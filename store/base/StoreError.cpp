#include "store/base/StoreError.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString causeText(StoreError::Cause cause, const QString &file, const QString &detail)
{
    using C = StoreError::Cause;
    switch (cause) {
    case C::NotADatabase:
        return QStringLiteral("файл «%1» не является базой данных").arg(native(file));
    case C::Damaged:
        return QStringLiteral("база данных «%1» повреждена (%2)").arg(native(file), detail);
    case C::Locked:
        return QStringLiteral("база данных «%1» занята другой программой, которая не освобождает её "
                              "(заблокирована); повторите, когда та программа закончит работу")
            .arg(native(file));
    case C::ReadOnly:
        return QStringLiteral("в базу данных «%1» нельзя записывать: %2").arg(native(file), detail);
    case C::Unavailable:
        return QStringLiteral("файл базы данных «%1» недоступен (%2)").arg(native(file), detail);
    case C::NoPermission:
        return QStringLiteral("у пользователя нет на это права в базе данных «%1» (%2)").arg(native(file), detail);
    case C::ConnectionLost:
        return QStringLiteral("нет связи с сервером базы данных «%1»: %2").arg(native(file), detail);
    case C::Conflict:
        return QStringLiteral("база данных «%1» занята одновременным изменением; повторите действие (%2)")
            .arg(native(file), detail);
    case C::DiskFull:
        return QStringLiteral("на сервере базы данных «%1» нет места на диске (%2)").arg(native(file), detail);
    case C::MissingDatabase:
        return QStringLiteral("сервер базы данных «%1»: %2").arg(native(file), detail);
    case C::Authentication:
        return QStringLiteral("сервер базы данных «%1»: %2").arg(native(file), detail);
    case C::Other:
        break;
    }
    return QStringLiteral("база данных «%1»: %2").arg(native(file), detail);
}

} // namespace

StoreError::StoreError(const QString &text)
    : std::runtime_error(text.toStdString())
{
}

QString StoreError::text() const
{
    return QString::fromUtf8(what());
}

StoreError StoreError::database(const QString &detail)
{
    return StoreError(QStringLiteral("Ошибка базы данных: %1").arg(detail));
}

StoreError StoreError::missingFolder(const QString &table, const QString &folder)
{
    return StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: нет папки данных «%2».").arg(table, native(folder)));
}

StoreError StoreError::missingFile(const QString &table, const QString &file)
{
    return StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: нет файла базы данных «%2».").arg(table, native(file)));
}

StoreError StoreError::missingTable(const QString &table, const QString &file)
{
    return StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: её нет в базе данных «%2».").arg(table, native(file)));
}

StoreError StoreError::newerVersion(const QString &table, const QString &file, int version)
{
    return StoreError(QStringLiteral("Не удалось открыть таблицу «%1»: база данных «%2» создана более новой версией "
                                     "программы (версия %3).")
                          .arg(table, native(file))
                          .arg(version));
}

StoreError StoreError::upgradeFailed(const QString &file, const QString &detail)
{
    return StoreError(QStringLiteral("Базу данных «%1» не удалось обновить: %2").arg(native(file), detail));
}

StoreError StoreError::libraryMissing(const QString &library, const QString &detail)
{
    return StoreError(QStringLiteral("Библиотека «%1» не загружена: %2. Установите программу заново.").arg(library, detail));
}

StoreError StoreError::fault(Cause cause, Moment moment, const QString &table, const QString &file, const QString &detail)
{
    const QString action = moment == Moment::Opening ? QStringLiteral("Не удалось открыть таблицу «%1»")
                                                     : QStringLiteral("Ошибка при работе с таблицей «%1»");
    const QString said = detail.trimmed().isEmpty() ? QStringLiteral("причина не сообщена") : detail.trimmed();
    QString text = action.arg(table) + QStringLiteral(": ") + causeText(cause, file, said) + QLatin1Char('.');
    if ((cause == Cause::Damaged || cause == Cause::NotADatabase) && QFileInfo(file).isFile())
        text += QLatin1Char(' ') + damagedAdvice(QFileInfo(file).path());
    return StoreError(text).withCause(cause);
}

QString StoreError::damagedAdvice(const QString &folder)
{
    return QStringLiteral("Восстановите базу данных из резервной копии (её делает команда «ustoyan-bd backup»); что "
                          "повреждено и что ещё читается, покажет команда «ustoyan-bd check %1».")
        .arg(native(folder));
}

StoreError StoreError::missingField(const QString &table, const QString &file, const QString &field)
{
    return StoreError(QStringLiteral("В таблице «%1» базы данных «%2» нет поля «%3».").arg(table, native(file), field));
}

StoreError StoreError::notOpen(const QString &table)
{
    return StoreError(QStringLiteral("Таблица «%1» не открыта.").arg(table));
}

StoreError StoreError::noCurrentRecord(const QString &table)
{
    return StoreError(QStringLiteral("В таблице «%1» нет текущей записи.").arg(table));
}

StoreError StoreError::recordGone(const QString &table, const QString &file)
{
    return StoreError(QStringLiteral("Запись таблицы «%1» базы данных «%2» была удалена другим пользователем или "
                                     "программой; изменение не сохранено.")
                          .arg(table, native(file)));
}

StoreError StoreError::recordGoneBeforeDelete(const QString &table, const QString &file)
{
    return StoreError(QStringLiteral("Запись таблицы «%1» базы данных «%2» уже была удалена другим пользователем или "
                                     "программой.")
                          .arg(table, native(file)));
}

StoreError StoreError::recordChanged(const QString &table, const QString &file)
{
    return StoreError(QStringLiteral("Запись таблицы «%1» базы данных «%2» была изменена другим пользователем или "
                                     "программой; изменение не сохранено. Введённое оставлено: сохраните его ещё раз "
                                     "или отмените.")
                          .arg(table, native(file)));
}

StoreError StoreError::readOnlyDatabase(const QString &table, const QString &file, const QString &why)
{
    return StoreError(QStringLiteral("Изменение таблицы «%1» не выполнено: база данных «%2» открыта только для чтения (%3). "
                                     "Просматривать, печатать и выгружать результаты можно; чтобы обследовать, "
                                     "добавлять, удалять и изменять записи, снимите защиту от записи (переключатель "
                                     "на флешке, права на папку) или скопируйте папку данных на диск компьютера и "
                                     "перезапустите программу.")
                          .arg(table, native(file), why))
        .withCause(Cause::ReadOnly);
}
