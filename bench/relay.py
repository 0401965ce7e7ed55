#!/usr/bin/env python3
"""A TCP relay that delays every byte by a fixed time one way, so a seat on this machine behaves
as one far from its server (there is no kernel delay module to ask).

    relay.py DELAY_MS TARGET

TARGET is a Unix socket path or HOST:PORT. The relay listens on 127.0.0.1 at a free port, prints
the port on its first line, and serves until it is killed. Each direction keeps its order: data
read at time t is written at t + DELAY_MS."""
import asyncio
import sys


async def pump(reader, writer, delay):
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def read():
        while True:
            data = await reader.read(65536)
            await queue.put((loop.time() + delay, data))
            if not data:
                return

    async def write():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                writer.close()
                return
            writer.write(data)
            await writer.drain()

    try:
        await asyncio.gather(read(), write())
    except (ConnectionError, OSError):
        writer.close()


async def main():
    delay = float(sys.argv[1]) / 1000.0
    target = sys.argv[2]

    async def serve(client_reader, client_writer):
        if target.startswith("/"):
            server_reader, server_writer = await asyncio.open_unix_connection(target)
        else:
            host, port = target.rsplit(":", 1)
            server_reader, server_writer = await asyncio.open_connection(host, int(port))
        await asyncio.gather(pump(client_reader, server_writer, delay), pump(server_reader, client_writer, delay))

    server = await asyncio.start_server(serve, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


if __name__ == "__main__":
    asyncio.run(main())
