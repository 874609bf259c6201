"""Media TCP port: socket identifiers, stream requests and block sending."""

import asyncio
import uuid

from simcore import Extra


class Connection:
    def __init__(self, writer):
        self.id = str(uuid.uuid4())  # 36 characters
        self.writer = writer
        self.stream = None
        self.closed = asyncio.Event()


class Media(Extra):
    def __init__(self, sim):
        self.sim = sim
        self.port = 0
        self.server = None
        self.connections = {}

    async def start(self, host, port):
        self.server = await asyncio.start_server(self.accept, host, port, reuse_address=True)
        self.port = self.server.sockets[0].getsockname()[1]

    async def stop(self):
        for conn in list(self.connections.values()):
            conn.writer.close()
        if self.server:
            self.server.close()

    async def accept(self, reader, writer):
        conn = Connection(writer)
        self.connections[conn.id] = conn
        try:
            await self.send_identifier(conn)
            # The client never writes; reading tells when it goes away.
            while await reader.read(4096):
                pass
        except (ConnectionError, OSError):
            pass
        finally:
            conn.closed.set()
            self.connections.pop(conn.id, None)
            writer.close()

    async def send_identifier(self, conn):
        conn.writer.write(conn.id.encode("ascii"))
        await conn.writer.drain()

    def pool_sources(self, pool_id):
        return []

    def pool_stepped(self, pool):
        pass

    def pool_dropped(self, pool_id):
        pass

    def state(self):
        return {"mediaConnections": len(self.connections),
                "streams": sum(1 for c in self.connections.values() if c.stream)}


def install(sim):
    media = Media(sim)
    sim.media = media
    sim.extras.append(media)
