/*
 * Shows a warning strip about one result that is missing from the table. showResult keeps its own
 * copy of the result and its fate, words the caption from both and makes the strip visible; clear
 * empties the copy and hides it. A click on the button emits a signal without data, so the
 * receiver reads the result back through result().
 */
#include "ui/windows/UnsavedResultPanel.h"

#include "store/base/Fields.h"
#include "ui/look/Guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QString personOf(const PendingResult &result)
{
    QStringList names;
    for (const QLatin1String field : {ResultField::F, ResultField::I, ResultField::O}) {
        const QString name = result.value(QString(field)).toString().trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names.isEmpty() ? QStringLiteral("без фамилии") : names.join(QLatin1Char(' '));
}

QString captionFor(const PendingResult &result, UnsavedResultPanel::Fate fate)
{
    if (fate == UnsavedResultPanel::Fate::BeingStored)
        return QStringLiteral("Результат «%1» записывается в базу данных: её сейчас занимает другая программа. "
                              "Когда запись закончится, он появится в таблице.")
            .arg(personOf(result));
    if (fate == UnsavedResultPanel::Fate::KeptForLater)
        return QStringLiteral("Результат «%1» ещё не записан в базу данных (он сохранён и будет записан позже), "
                              "поэтому в таблице его нет.")
            .arg(personOf(result));
    // Reached for NotSaved, and also for any fate added later without its own branch above.
    return QStringLiteral("Результат «%1» НЕ сохранён в базе данных. Выведите и распечатайте заключение по нему сейчас.")
        .arg(personOf(result));
}

} // namespace

UnsavedResultPanel::UnsavedResultPanel(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("UnsavedResultPanel"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // WindowText colours the plain box line, and the child label inherits it, so border and
    // caption share the dark red.
    QPalette warning = palette();
    warning.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    setPalette(warning);

    Caption = new QLabel(this);
    Caption->setObjectName(QStringLiteral("Caption"));
    Caption->setWordWrap(true);
    ConclusionButton = new QPushButton(QStringLiteral("Заключение по нему"), this);
    ConclusionButton->setObjectName(QStringLiteral("ConclusionButton"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(Caption, 1);
    layout->addWidget(ConclusionButton);
    connect(ConclusionButton, &QPushButton::clicked, this,
            [this] { Guard::guarded([&] { emit conclusionRequested(); }); });
    // An explicit hide keeps the strip out of sight when the parent window is shown, until
    // showResult is called.
    hide();
}

void UnsavedResultPanel::showResult(const PendingResult &result, Fate fate)
{
    m_result = result;
    m_fate = fate;
    Caption->setText(captionFor(result, fate));
    show();
}

void UnsavedResultPanel::clear()
{
    // Emptying the fields is what turns holdsResult() false; m_fate keeps its last value, so it
    // means something just while a result is held.
    m_result = {};
    hide();
}
