"""Media TCP port: socket identifiers, stream requests and block sending."""

import asyncio
import json
import struct
import sys
import time
import uuid

from journal import format_time
from simcore import Extra, error_reply, json_reply
from video import ClipCache, pcm_tone

AUDIO_BLOCK_SECONDS = 0.04
# Fast replay sends at most this many blocks a second; the pool time still runs at speed.
MAX_BLOCK_RATE = 100.0
MALFORMED_KINDS = ("negative", "zero", "huge", "badjson", "notobject", "truncated")


def block(header, payload=b""):
    header = dict(header, DataLen=len(payload))
    text = json.dumps(header).encode("utf-8")
    return struct.pack("<i", len(text)) + text + payload


def malformed_block(kind):
    """Bytes of a broken block; the bool says whether the socket must close afterwards."""
    if kind == "negative":
        return struct.pack("<i", -8), False
    if kind == "zero":
        return struct.pack("<i", 0), False
    if kind == "huge":
        return struct.pack("<i", 0x7FFFFFF0) + b"{\"DataLen\": 0}", False
    if kind == "badjson":
        text = b"{\"DataLen\": 4, oops"
        return struct.pack("<i", len(text)) + text + b"\x00\x00\x00\x01", False
    if kind == "notobject":
        text = b"[1, 2, 3]"
        return struct.pack("<i", len(text)) + text, False
    if kind == "truncated":
        text = json.dumps({"Codec": "H264", "DataLen": 100000}).encode()
        return struct.pack("<i", len(text)) + text + b"\x00\x00\x00\x01\x09\x10", True
    raise ValueError(kind)


SPLIT_PAUSE = 0.01  # between the pieces of a block sent in pieces


class Connection:
    def __init__(self, writer, padding=0, chosen=None):
        # 36 bytes on the wire; with padding, a shorter id filled up with zero
        # bytes. A chosen identifier is sent as it is; its id is what comes
        # before its first zero byte.
        if chosen is None:
            self.id = str(uuid.uuid4())[:36 - padding]
            self.wire = self.id.encode("ascii") + b"\0" * padding
        else:
            self.id = chosen.split(b"\0")[0].decode("utf-8", "replace")
            self.wire = chosen
        self.writer = writer
        self.stream = None
        self.opened = time.time()


class Stream:
    def __init__(self, conn, session_id, device, kind, pool=None, record=None):
        self.id = "st-" + uuid.uuid4().hex[:16]
        self.conn = conn
        self.session = session_id
        self.device = device
        self.kind = kind            # "live" or "archive"
        self.pool = pool
        self.record = record
        self.blocks = 0
        self.bytes = 0
        self.task = None
        self.wake = asyncio.Event()
        self.pending_steps = 0
        self.stall_after = None     # blocks after which the stream goes silent
        self.split_header = False   # blocks in pieces, format keys only in the first

    def describe(self):
        return {"id": self.id, "socket": self.conn.id, "session": self.session,
                "source": self.device["id"], "kind": self.kind,
                "pool": self.pool.id if self.pool else None,
                "record": self.record.id if self.record else None,
                "blocks": self.blocks, "bytes": self.bytes}


class Media(Extra):
    def __init__(self, sim):
        self.sim = sim
        self.port = 0
        self.server = None
        self.connections = {}
        self.streams = {}
        self.clips = ClipCache(sim.options.cache_dir, sim.options.clip_seconds)
        self.totals = {"connections": 0, "streamsStarted": 0, "streamsEnded": 0}
        sim.sessions.on_expire.append(self.session_ended)
        sim.route("POST", r"(?P<socket>[^/]+)/translation", self.h_live)
        sim.route("DELETE", r"translation/(?P<stream>[^/]+)", self.h_live_stop)
        sim.route("POST", r"(?P<socket>[^/]+)/replay/(?P<pool>[^/]+)", self.h_archive)
        sim.route("DELETE", r"replay/(?P<pool>[^/]+)/(?P<stream>[^/]+)", self.h_archive_stop)

    async def warm_up(self):
        """Makes the clips of every camera ahead, so the first stream starts at once."""
        for cam in self.sim.inventory.cameras:
            try:
                await self.clips.get(int(cam["width"]), int(cam["height"]), int(cam["fps"]))
            except (RuntimeError, OSError) as e:
                print("mediaserver-sim: %s" % e, file=sys.stderr, flush=True)

    def background(self):
        return [self.warm_up()]

    # ---- socket side -----------------------------------------------------

    async def start(self, host, port):
        self.server = await asyncio.start_server(self.accept, host, port, reuse_address=True)
        self.port = self.server.sockets[0].getsockname()[1]

    async def stop(self):
        await self.clips.stop()
        for conn in list(self.connections.values()):
            self.close_connection(conn)
        if self.server:
            self.server.close()

    async def accept(self, reader, writer):
        faults = self.sim.faults
        chosen = faults.socket_ids.pop(0) if faults.socket_ids else None
        conn = Connection(writer, max(0, min(35, faults.id_padding)), chosen)
        self.connections[conn.id] = conn
        self.totals["connections"] += 1
        try:
            await self.send_identifier(conn)
            # The client never writes; reading tells when it goes away.
            while await reader.read(4096):
                pass
        except (ConnectionError, OSError):
            pass
        finally:
            self.socket_gone(conn)

    async def send_identifier(self, conn):
        faults = self.sim.faults
        data = conn.wire + faults.id_suffix.encode("utf-8")
        if faults.split_id:
            cut = max(1, min(len(data) - 1, faults.split_at))
            conn.writer.write(data[:cut])
            await conn.writer.drain()
            await asyncio.sleep(0.2)  # long enough to arrive as two reads
            data = data[cut:]
        conn.writer.write(data)
        await conn.writer.drain()

    def socket_gone(self, conn):
        """The client went away. Its stream ends with the socket, unless the
        fault "streamsOutliveSocket" keeps it listed, sending nothing, until
        its DELETE, its pool or its session ends it."""
        stream = conn.stream
        if stream is None or not self.sim.faults.streams_outlive_socket:
            self.close_connection(conn)
            return
        self.connections.pop(conn.id, None)
        if stream.task and stream.task is not asyncio.current_task():
            stream.task.cancel()
        if not conn.writer.is_closing():
            conn.writer.close()

    def close_connection(self, conn):
        self.connections.pop(conn.id, None)
        if conn.stream:
            self.end_stream(conn.stream)
        if not conn.writer.is_closing():
            conn.writer.close()

    # ---- stream requests -------------------------------------------------

    def connection_or_error(self, call):
        conn = self.connections.get(call.match.group("socket"))
        if conn is None:
            return None, error_reply(404, "no media socket with that identifier")
        if conn.stream is not None:
            return None, error_reply(409, "the socket already carries a stream")
        return conn, None

    async def h_live(self, call):
        conn, error = self.connection_or_error(call)
        if error is not None:
            return error
        device = self.sim.inventory.by_id.get(call.query.get("source", ""))
        if not device or device["kind"] not in ("camera", "microphone"):
            return error_reply(404, "no camera or microphone with that id")
        return self.begin(Stream(conn, call.session.id, device, "live"))

    async def h_archive(self, call):
        conn, error = self.connection_or_error(call)
        if error is not None:
            return error
        archive = self.sim.archive
        pool = archive.pools.get(call.match.group("pool"))
        if pool is None:
            return error_reply(404, "no such replay pool")
        record = archive.records.get(call.query.get("source", ""))
        if record is None or record.computer != call.query.get("computer"):
            return error_reply(404, "no such record on that computer")
        return self.begin(Stream(conn, call.session.id, record.device, "archive", pool, record))

    def take_stream_fault(self, pending, stream):
        """The first fault of the list that names this stream (or any), taken off it."""
        for n, conf in enumerate(pending):
            if conf.get("stream") in (None, stream.id) and conf.get("source") in (None, stream.device["id"]):
                del pending[n]
                return conf
        return None

    def begin(self, stream):
        faults = self.sim.faults
        stall = self.take_stream_fault(faults.stall, stream)
        if stall is not None:
            stream.stall_after = int(stall.get("after", 0))
        stream.split_header = self.take_stream_fault(faults.split_header, stream) is not None
        stream.conn.stream = stream
        self.streams[stream.id] = stream
        self.totals["streamsStarted"] += 1
        stream.task = asyncio.ensure_future(self.run_stream(stream))
        return json_reply({"Stream": stream.id})

    async def h_live_stop(self, call):
        stream = self.streams.get(call.match.group("stream"))
        if stream is None or stream.kind != "live":
            return error_reply(404, "no such live stream")
        self.close_connection(stream.conn)
        return json_reply({"Stream": stream.id})

    async def h_archive_stop(self, call):
        stream = self.streams.get(call.match.group("stream"))
        if stream is None or stream.kind != "archive" or stream.pool.id != call.match.group("pool"):
            return error_reply(404, "no such replay stream in that pool")
        self.close_connection(stream.conn)
        return json_reply({"Stream": stream.id})

    def end_stream(self, stream):
        if self.streams.pop(stream.id, None) is None:
            return
        self.totals["streamsEnded"] += 1
        stream.conn.stream = None
        if stream.task and stream.task is not asyncio.current_task():
            stream.task.cancel()

    # ---- sending ---------------------------------------------------------

    async def run_stream(self, stream):
        try:
            if stream.device["kind"] == "camera":
                await self.send_video(stream)
            else:
                await self.send_audio(stream)
        except asyncio.CancelledError:
            pass
        except (ConnectionError, OSError):
            self.socket_gone(stream.conn)
        except RuntimeError as e:  # no clip could be made
            print("mediaserver-sim: stream %s: %s" % (stream.id, e), file=sys.stderr, flush=True)
            self.close_connection(stream.conn)

    async def write(self, stream, data):
        """Sends one block, or the malformed one a test asked for instead."""
        if stream.stall_after is not None and stream.blocks >= stream.stall_after:
            # Silent for good, the socket open, until the stream ends.
            await asyncio.Event().wait()
        fault = self.take_malformed(stream)
        if fault:
            bad, close = malformed_block(fault)
            stream.conn.writer.write(bad)
            await stream.conn.writer.drain()
            if close:
                self.close_connection(stream.conn)
                raise asyncio.CancelledError()
            return
        if stream.split_header:
            await self.write_in_pieces(stream, data)
        else:
            stream.conn.writer.write(data)
            await stream.conn.writer.drain()
        stream.blocks += 1
        stream.bytes += len(data)

    async def write_in_pieces(self, stream, data):
        """A block in three reads: the length and half the header, the rest of
        the header with half the payload, then the rest."""
        length = struct.unpack("<i", data[:4])[0]
        cuts = [0, 4 + length // 2, 4 + length + (len(data) - 4 - length) // 2, len(data)]
        for begin, end in zip(cuts, cuts[1:]):
            stream.conn.writer.write(data[begin:end])
            await stream.conn.writer.drain()
            await asyncio.sleep(SPLIT_PAUSE)

    @staticmethod
    def format_keys(stream, header):
        """The stream's format keys, which a split-header stream sends in its first block only."""
        return {} if stream.split_header and stream.blocks > 0 else header

    def take_malformed(self, stream):
        pending = self.sim.faults.malformed
        for n, conf in enumerate(pending):
            if conf.get("stream") not in (None, stream.id):
                continue
            if conf.get("source") not in (None, stream.device["id"]):
                continue
            if stream.blocks < int(conf.get("after", 0)):
                continue
            del pending[n]
            return conf["kind"]
        return None

    def interval(self, stream, seconds):
        """Wall-clock seconds between blocks that each cover `seconds` of media."""
        if stream.kind == "live":
            return seconds
        speed = abs(stream.pool.speed) / 100.0
        return max(seconds / speed, 1.0 / MAX_BLOCK_RATE) if speed > 0 else None

    async def pace(self, stream, seconds, due):
        """Waits until the next block is due and returns the time it was due.

        A paused replay waits for a frame step; a change of the pool's speed or
        time wakes the wait so the new pace applies at once.
        """
        while True:
            if stream.pending_steps > 0:
                stream.pending_steps -= 1
                return time.monotonic()
            step = self.interval(stream, seconds)
            delay = None
            if step is not None:
                delay = due + step - time.monotonic()
                if delay <= 0:
                    # After a stall (a slow reader) the schedule starts anew.
                    return max(due + step, time.monotonic() - 0.5)
            stream.wake.clear()
            try:
                await asyncio.wait_for(stream.wake.wait(), delay)
            except asyncio.TimeoutError:
                pass

    def recorded_now(self, stream):
        return stream.kind == "live" or stream.record.recorded_at(stream.pool.position())

    async def send_video(self, stream):
        cam = stream.device
        width, height, fps = int(cam["width"]), int(cam["height"]), int(cam["fps"])
        units = await self.clips.get(width, height, fps)
        header = {"Codec": "H264", "Resolution": {"Width": width, "Height": height}}
        index = 0
        generation = stream.pool.generation if stream.pool else 0
        due = time.monotonic() - 1.0 / fps
        while True:
            due = await self.pace(stream, 1.0 / fps, due)
            if stream.pool and stream.pool.generation != generation:
                generation = stream.pool.generation
                index = 0  # a jump starts again at a key frame
            if not self.recorded_now(stream):
                continue
            data, key = units[index % len(units)]
            extra = {"KeyFrame": key, "Frame": index}
            if stream.pool:
                extra["Time"] = format_time(stream.pool.position())
            await self.write(stream, block(dict(self.format_keys(stream, header), **extra), data))
            index += 1

    async def send_audio(self, stream):
        mic = stream.device
        rate, channels, bits = int(mic["samplesPerSec"]), int(mic["channels"]), int(mic["bitPerSample"])
        header = {"Codec": "PCM", "BitPerSample": bits, "Channels": channels, "SamplesPerSec": rate}
        count = max(1, int(rate * AUDIO_BLOCK_SECONDS))
        sample = 0
        due = time.monotonic() - AUDIO_BLOCK_SECONDS
        while True:
            due = await self.pace(stream, AUDIO_BLOCK_SECONDS, due)
            if not self.recorded_now(stream):
                continue
            data = pcm_tone(rate, channels, bits, float(mic["toneHz"]), sample, count)
            await self.write(stream, block(self.format_keys(stream, header), data))
            sample += count

    # ---- hooks from the archive and sessions ----------------------------

    def pool_sources(self, pool_id):
        return [s.record.id for s in self.streams.values() if s.pool and s.pool.id == pool_id]

    def pool_changed(self, pool, stepped=False):
        for stream in self.streams.values():
            if stream.pool is pool:
                stream.pending_steps += 1 if stepped else 0
                stream.wake.set()

    def pool_dropped(self, pool_id):
        for stream in list(self.streams.values()):
            if stream.pool and stream.pool.id == pool_id:
                self.close_connection(stream.conn)

    def session_ended(self, session):
        for stream in list(self.streams.values()):
            if stream.session == session.id:
                self.close_connection(stream.conn)

    # ---- control -----------------------------------------------------------

    def controls(self):
        return {("POST", "faults/media"): self.c_fault_media,
                ("POST", "media/close"): self.c_close,
                ("GET", "media"): lambda s, r: self.state_detail()}

    def c_fault_media(self, conf, request):
        faults = self.sim.faults
        if "splitId" in conf:
            faults.split_id = bool(conf["splitId"])
            faults.split_at = int(conf.get("splitAt", 10))
        if "idSuffix" in conf:
            faults.id_suffix = str(conf["idSuffix"])
        if "streamsOutliveSocket" in conf:
            faults.streams_outlive_socket = bool(conf["streamsOutliveSocket"])
        if "idPadding" in conf:
            faults.id_padding = int(conf["idPadding"])
        if "socketId" in conf:
            wire = str(conf["socketId"]).encode("utf-8")
            if len(wire) != 36:
                raise ValueError("\"socketId\" must be 36 bytes in UTF-8")
            faults.socket_ids.extend([wire] * max(1, int(conf.get("count", 1))))
        target = {"source": conf.get("source"), "stream": conf.get("stream")}
        if conf.get("stall"):
            faults.stall.append(dict(target, after=int(conf.get("after", 0))))
        if conf.get("splitHeader"):
            faults.split_header.append(target)
        kind = conf.get("malformed")
        if kind:
            if kind not in MALFORMED_KINDS:
                return {"error": "\"malformed\" must be one of " + ", ".join(MALFORMED_KINDS)}
            for _ in range(max(1, int(conf.get("count", 1)))):
                faults.malformed.append({"kind": kind, "stream": conf.get("stream"),
                                         "source": conf.get("source"),
                                         "after": int(conf.get("after", 0))})
        return {"ok": True}

    def c_close(self, conf, request):
        closed = []
        for conn in list(self.connections.values()):
            stream = conn.stream
            if conf.get("stream") and (not stream or stream.id != conf["stream"]):
                continue
            if conf.get("source") and (not stream or stream.device["id"] != conf["source"]):
                continue
            closed.append(conn.id)
            self.close_connection(conn)
        return {"closed": closed}

    def state_detail(self):
        return {"connections": [{"socket": c.id, "stream": c.stream.id if c.stream else None}
                                for c in self.connections.values()],
                "streams": [s.describe() for s in self.streams.values()],
                "totals": self.totals}

    def state(self):
        return {"mediaConnections": len(self.connections), "streams": len(self.streams),
                "streamList": [s.describe() for s in self.streams.values()],
                "mediaTotals": self.totals}


def install(sim):
    media = Media(sim)
    sim.media = media
    sim.extras.append(media)
