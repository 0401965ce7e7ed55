/*
 * Builds the creator and title strings and stores them in a PDF writer; a blank person's name
 * leaves the document's title without a dash.
 */
#include "report/PdfIdentity.h"

#include <QPdfWriter>

namespace PdfIdentity {

QString creator()
{
    return QStringLiteral("Устоянь " USTOYAN_VERSION);
}

QString title(const QString &document, const QString &person)
{
    const QString who = person.simplified();
    return who.isEmpty() ? document : document + QStringLiteral(" — ") + who;
}

void mark(QPdfWriter &writer, const QString &title)
{
    writer.setCreator(creator());
    writer.setTitle(title);
}

} // namespace PdfIdentity
