/*
 * Reads zip parts from a byte buffer by giving minizip callbacks that move a position over
 * ZipArchive::Memory. open() finds a part, tests the sizes it declares and returns a Part, which
 * unpacks on demand and tests the real sizes as they grow. minizip has one current file per
 * archive, so one Part lives at a time. The count of unpacked bytes belongs to the archive and
 * goes on from part to part; a part opened twice counts twice.
 */
#include "store/sheets/ZipArchive.h"

#include "store/base/StoreError.h"
#include "store/files/BoundedFile.h"
#include "store/sheets/Sheet.h"

#include <unzip.h>

#include <cstring>

namespace {

using InMemory = ZipArchive::Memory;

// minizip's file functions over a buffer in memory: the file was read once, within its cap, and
// the archive never goes back to the disk, where it might have changed since.
voidpf ZCALLBACK openMemory(voidpf opaque, const void *, int mode)
{
    // A mode that would write or create is refused; minizip takes the null stream as a failed
    // open.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ)
        return nullptr;
    // The Memory object itself serves as the stream that the other callbacks receive.
    return opaque;
}

uLong ZCALLBACK readMemory(voidpf, voidpf stream, void *buffer, uLong size)
{
    auto *memory = static_cast<InMemory *>(stream);
    const qint64 left = memory->content.size() - memory->position;
    // Clamped to what is left: at position 90 of 100 bytes, a request for 16 copies 10. At the end
    // the answer is 0 bytes.
    const qint64 count = std::min<qint64>(left, static_cast<qint64>(size));
    if (count <= 0)
        return 0;
    std::memcpy(buffer, memory->content.constData() + memory->position, static_cast<size_t>(count));
    memory->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK writeMemory(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(static_cast<InMemory *>(stream)->position);
}

long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *memory = static_cast<InMemory *>(stream);
    qint64 base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = memory->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = memory->content.size();
        break;
    default:
        return -1;
    }
    // The offset arrives unsigned; the cast turns a wrapped negative one back, so a step of -4
    // from the end lands 4 bytes before it.
    const qint64 target = base + static_cast<qint64>(offset);
    // The end itself is a valid place, as minizip seeks there to learn the size. A refused seek
    // leaves the position alone, so it stays between 0 and the size.
    if (target < 0 || target > memory->content.size())
        return -1;
    memory->position = target;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf)
{
    // Nothing to release: the buffer belongs to the ZipArchive.
    return 0;
}

int ZCALLBACK errorMemory(voidpf, voidpf)
{
    return 0;
}

QString mebibytes(qint64 bytes)
{
    // Whole mebibytes, rounded down.
    return QStringLiteral("%1 МиБ").arg(bytes / (1024 * 1024));
}

} // namespace

// One part being unpacked, read forward only.
class ZipArchive::Part : public QIODevice
{
public:
    // The archive's current file must already be open. `unpackedByAll` is kept by reference, so
    // bytes read here count towards the archive's total.
    Part(unzFile zip, qint64 declared, qint64 &unpackedByAll, QString name)
        : m_zip(zip), m_declared(declared), m_unpackedByAll(unpackedByAll), m_name(std::move(name))
    {
        // The base open() just sets the mode; unpacking begins with the first read.
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~Part() override { unzCloseCurrentFile(m_zip); }

    bool isSequential() const override { return true; }
    QString failure() const { return m_failure; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // A failure is final: later reads unpack nothing and the first reason is kept.
        if (!m_failure.isEmpty())
            return -1;
        // At most 1 MiB a call, which fits the int and unsigned types of minizip and keeps any
        // overrun of a cap to one such piece. A shorter read than asked is normal for a QIODevice.
        const int asked = static_cast<int>(std::min<qint64>(maxSize, 1 << 20));
        const int got = unzReadCurrentFile(m_zip, data, static_cast<unsigned>(asked));
        if (got < 0)
            return fail(QStringLiteral("часть «%1» повреждена (ошибка распаковки %2)").arg(m_name).arg(got));
        m_unpacked += got;
        m_unpackedByAll += got;
        // open() judged the part by its declared size; this test holds the real data to that
        // figure.
        if (m_unpacked > m_declared)
            return fail(QStringLiteral("часть «%1» распаковывается в больший объём, чем в ней указано").arg(m_name));
        if (m_unpackedByAll > SheetLimits::TotalUnpackedCap)
            return fail(QStringLiteral("в распакованном виде он больше %1").arg(mebibytes(SheetLimits::TotalUnpackedCap)));
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(const QString &reason)
    {
        m_failure = reason;
        setErrorString(reason);
        return -1;
    }

    unzFile m_zip;
    qint64 m_declared;
    qint64 &m_unpackedByAll;
    qint64 m_unpacked = 0;
    QString m_name;
    QString m_failure;
};

bool ZipArchive::looksLikeZip(const QByteArray &content)
{
    // The signature of a first entry; an archive with no entries starts with another record and is
    // not recognised.
    return content.startsWith("PK\x03\x04");
}

ZipArchive::ZipArchive(QByteArray content, QString path)
    : m_path(std::move(path))
{
    // Filled before unzOpen2_64, which reads the archive's directory at once through the
    // callbacks.
    m_memory.content = std::move(content);
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openMemory;
    functions.zread_file = readMemory;
    functions.zwrite_file = writeMemory;
    functions.ztell64_file = tellMemory;
    functions.zseek64_file = seekMemory;
    functions.zclose_file = closeMemory;
    functions.zerror_file = errorMemory;
    // minizip passes this address to the callbacks for as long as the archive is open, so m_memory
    // must not move; the class is not copyable.
    functions.opaque = &m_memory;
    m_zip = unzOpen2_64("", &functions);
    if (!m_zip)
        refuse(QStringLiteral("это не книга XLSX или ODS (не zip-архив или архив повреждён)"));
}

ZipArchive::~ZipArchive()
{
    // The part goes first, because its destructor closes the current file through m_zip, which
    // must still be open.
    m_part.reset();
    if (m_zip)
        unzClose(m_zip);
}

void ZipArchive::refuse(const QString &reason) const
{
    throw StoreError(BoundedFile::refusal(m_path, reason));
}

bool ZipArchive::has(const QString &part) const
{
    // The 2 asks minizip to ignore the case of names, here and in open() alike.
    return unzLocateFile(m_zip, part.toUtf8().constData(), 2) == UNZ_OK;
}

QIODevice *ZipArchive::open(const QString &part)
{
    // Ends the previous device before the search, so its pointer is invalid even when this call is
    // refused.
    m_part.reset();
    if (unzLocateFile(m_zip, part.toUtf8().constData(), 2) != UNZ_OK)
        refuse(QStringLiteral("в нём нет части «%1»").arg(part));
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        refuse(QStringLiteral("часть «%1» повреждена").arg(part));
    // Bit 0 of an entry's flags marks encryption.
    if (info.flag & 1)
        refuse(QStringLiteral("часть «%1» зашифрована (файл защищён паролем)").arg(part));
    const auto declared = static_cast<qint64>(info.uncompressed_size);
    const auto packed = static_cast<qint64>(info.compressed_size);
    if (declared > SheetLimits::EntryCap)
        refuse(QStringLiteral("часть «%1» в распакованном виде больше %2").arg(part, mebibytes(SheetLimits::EntryCap)));
    // Small parts may shrink by any ratio, hence the floor. Multiplying avoids a division by zero:
    // a part packed to 0 bytes that declares more than the floor is refused.
    if (declared > SheetLimits::RatioFloor && declared > packed * SheetLimits::RatioCap)
        refuse(QStringLiteral("часть «%1» сжата больше чем в %2 раз (так устроены zip-бомбы)").arg(part).arg(SheetLimits::RatioCap));
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        refuse(QStringLiteral("часть «%1» не распаковывается").arg(part));
    m_part = std::make_unique<Part>(m_zip, declared, m_unpacked, part);
    return m_part.get();
}

QString ZipArchive::failure() const
{
    // The reason is lost once another part is opened, so it must be asked for before that.
    return m_part ? m_part->failure() : QString();
}
