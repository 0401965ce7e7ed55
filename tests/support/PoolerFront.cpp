/*
 * Listens on a Unix socket from a thread of its own and either refuses a client or relays bytes
 * between it and the real server. The constructor binds the socket and starts serve(), which
 * accepts clients and hands each to pass(). There the start-up packet is read whole and decides
 * between refusal and relaying. The polling loops wake every 50 ms to look at m_stopping, which
 * the destructor sets before joining the thread.
 */
#include "PoolerFront.h"

#include <QByteArray>
#include <QtEndian>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Gives a listening or a connected socket, which the caller must close, or -1 on failure.
int unixSocket(const QString &path, bool listen)
{
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, to leave room for the closing zero that the zeroed address
    // supplies. With a sun_path of 108 bytes, the longest path is 107.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const auto *at = reinterpret_cast<const sockaddr *>(&address);
    const bool ok = listen ? ::bind(fd, at, sizeof address) == 0 && ::listen(fd, 8) == 0 : ::connect(fd, at, sizeof address) == 0;
    if (fd >= 0 && !ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readAll(int fd, char *data, size_t size)
{
    // A stream socket may deliver fewer bytes than asked for, so reading goes on until the count
    // is reached. An end of stream before that is a failure.
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got <= 0)
            return false;
        data += got;
        size -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const char *data, size_t size)
{
    // A write may also take only part of the data; the rest is sent in further rounds.
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put <= 0)
            return false;
        data += put;
        size -= size_t(put);
    }
    return true;
}

// The start-up packet: its length (four bytes, itself included), then the protocol version and
// the parameters as name and value, each ending with a zero byte.
QByteArray startupPacket(int fd)
{
    char length[4];
    if (!readAll(fd, length, 4))
        return {};
    const quint32 size = qFromBigEndian<quint32>(length);
    // Eight bytes is the least possible: four of length and four of version. The upper bound
    // limits what a client's number can make us allocate.
    if (size < 8 || size > 10000)
        return {};
    QByteArray packet(length, 4);
    // Resizing keeps the four length bytes already read, so the result is the complete packet and
    // can be sent on to the server as it came.
    packet.resize(qsizetype(size));
    return readAll(fd, packet.data() + 4, size - 4) ? packet : QByteArray();
}

bool carriesOptions(const QByteArray &packet)
{
    // After length and version, names and values alternate, so only even positions are compared.
    // "user", "ann", "options", "x" matches at index 2, while a user called "options" stands at
    // index 1 and does not.
    const QList<QByteArray> words = packet.mid(8).split('\0');
    for (qsizetype i = 0; i + 1 < words.size(); i += 2)
        if (words[i] == "options")
            return true;
    return false;
}

// pgbouncer's answer: an ErrorResponse (FATAL, protocol_violation) before it closes.
QByteArray refusal()
{
    // The zeros are appended one by one because a QByteArray made from a literal ends at its first
    // zero. The extra one at the end closes the list of fields.
    QByteArray fields("SFATAL");
    fields += '\0';
    fields += "VFATAL";
    fields += '\0';
    fields += "C08P01";
    fields += '\0';
    fields += "Munsupported startup parameter: options";
    fields += '\0';
    fields += '\0';
    char length[4];
    // The length counts its own four bytes but not the leading "E". The fields take 62 bytes here,
    // so 66 is sent.
    qToBigEndian<quint32>(quint32(fields.size() + 4), length);
    return QByteArray("E") + QByteArray(length, 4) + fields;
}

} // namespace

PoolerFront::PoolerFront(const QString &serverSocket, int port)
    : m_server(serverSocket)
{
    // libpq looks for exactly this file name when its host is a folder: port 5432 gives
    // ".s.PGSQL.5432". If binding fails, no thread is started and isListening() is false.
    m_listener = unixSocket(m_dir.filePath(QStringLiteral(".s.PGSQL.%1").arg(port)), true);
    if (m_listener >= 0)
        m_thread = std::thread([this] { serve(); });
}

PoolerFront::~PoolerFront()
{
    // The thread polls m_listener, so it must have ended before the descriptor is closed.
    m_stopping = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

// One client at a time, which is all a test needs.
void PoolerFront::serve()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        pass(client);
        ::close(client);
    }
}

void PoolerFront::pass(int client)
{
    const QByteArray packet = startupPacket(client);
    if (packet.isEmpty())
        return;
    if (carriesOptions(packet)) {
        ++m_refused;
        const QByteArray answer = refusal();
        writeAll(client, answer.constData(), size_t(answer.size()));
        return;
    }
    // The server is contacted only after the options check, so it never sees a refused client.
    const int server = unixSocket(m_server, false);
    if (server < 0)
        return;
    bool open = writeAll(server, packet.constData(), size_t(packet.size()));
    char buffer[65536];
    while (open && !m_stopping) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(ends, 2, 50) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            // Hang-ups and errors are read as well: the read then yields 0 or -1, which ends the
            // relay.
            if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = ::read(ends[i].fd, buffer, sizeof buffer);
            // Index 1 - i is the opposite end: what comes from the client (0) goes to the server
            // (1) and the other way round. When either side ends, both connections are closed.
            open = got > 0 && writeAll(ends[1 - i].fd, buffer, size_t(got));
        }
    }
    ::close(server);
}
