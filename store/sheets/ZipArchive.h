#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

// A zip container (an XLSX or ODS file) held in memory, read through zlib's minizip. Parts are
// unpacked as they are read, never whole, and every part is held to SheetLimits: its declared
// and its real unpacked size, its ratio of unpacked to packed size (a zip bomb), and the total
// unpacked from the file. Every refusal is a StoreError naming the file.
class ZipArchive
{
public:
    // Raises StoreError when `content` is not a zip container.
    ZipArchive(QByteArray content, QString path);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    bool has(const QString &part) const;
    // The part `part` as a sequential device, valid until the next open() or the archive's end.
    // Raises StoreError when it is missing, encrypted or too large by its own account; a part
    // that unpacks to more than it declared or than the caps stops with an error, and
    // failure() then says why.
    QIODevice *open(const QString &part);
    // Why the last part stopped unpacking, or an empty text.
    QString failure() const;

    static bool looksLikeZip(const QByteArray &content);

    // The file's bytes and minizip's place in them.
    struct Memory
    {
        QByteArray content;
        qint64 position = 0;
    };

private:
    class Part;

    [[noreturn]] void refuse(const QString &reason) const;

    Memory m_memory;
    QString m_path;
    void *m_zip = nullptr;
    std::unique_ptr<Part> m_part;
    qint64 m_unpacked = 0; // by every part so far
};
