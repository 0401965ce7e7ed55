// libFuzzer target for the RTF reader. Built by build.sh (clang only), not by CMake.
#include "ui/rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

// Qt's font database leaks fontconfig patterns on first use; that is not the reader's doing.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps references to argc/argv, and must not see the fuzzer's own options.
    static int argc = 1;
    static char name[] = "rtf_fuzzer";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(1) << 24)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument document;
    if (Rtf::readInto(bytes, document)) {
        // What the program does with the result: lay it out and read it back.
        document.setTextWidth(500);
        (void)document.documentLayout()->documentSize();
        (void)document.toPlainText();
    }
    return 0;
}
