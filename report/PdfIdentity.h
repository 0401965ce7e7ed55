#pragma once

#include <QString>

class QPdfWriter;

// What every PDF the program and the tool write says of itself: its title (the document and,
// where there is one, the person) and the program that made it, as a PDF reader's document
// properties show them.
namespace PdfIdentity {

// The program and its version, e.g. «Устоянь 1.0».
QString creator();

// «Заключение — Иванов Иван Иванович»; the document alone when there is no person.
QString title(const QString &document, const QString &person = {});

// Sets both on a writer before its first page.
void mark(QPdfWriter &writer, const QString &title);

} // namespace PdfIdentity
