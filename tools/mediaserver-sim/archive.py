"""Recorded archive: records, recording bitmaps, fragment lists, days and replay pools."""

import base64
import bisect
import json
import random
import time
import uuid

from journal import format_time, parse_time
from simcore import Extra, error_reply, json_reply
from aiohttp import web

ARCHIVE_DAYS = 14
# The newest stretch of every record is one recording up to the present moment.
LIVE_TAIL = 2 * 3600
MAX_PIXEL_WIDTH = 100000
KINDS = {"Continuous": 1, "Alarm": 2}


def bitmap_body_faults(body):
    """What a bitmap request body lacks: a pixel width in range and a list of
    sources, each naming a computer and a record."""
    faults = []
    width = body.get("PixelWidth")
    if not isinstance(width, int) or isinstance(width, bool) or not 0 < width <= MAX_PIXEL_WIDTH:
        faults.append("PixelWidth (1 to %d)" % MAX_PIXEL_WIDTH)
    sources = body.get("Sources")
    if not isinstance(sources, list) or not sources:
        faults.append("Sources")
    elif not all(isinstance(s, dict) and isinstance(s.get("ComputerId"), str)
                 and isinstance(s.get("SourceId"), str) for s in sources):
        faults.append("ComputerId and SourceId of every source")
    return faults


def quoted(text):
    """A raw reply holding a JSON string, as the client strips its quotes."""
    return web.Response(status=200, text=json.dumps(text), content_type="application/json")


class Record:
    def __init__(self, device, rnd, now):
        self.device = device
        self.id = "rec-" + device["id"]
        self.computer = device.get("computer", "")
        self.type = "Video" if device["kind"] == "camera" else "Audio"
        self.fragments = []  # [begin, end, kind]; end None means still recording
        t = now - LIVE_TAIL
        self.fragments.append([t, None, "Continuous"])
        oldest = now - ARCHIVE_DAYS * 86400
        while t > oldest:
            t -= rnd.uniform(5 * 60, 60 * 60)      # a gap
            length = rnd.uniform(10 * 60, 90 * 60)
            kind = "Alarm" if rnd.random() < 0.25 else "Continuous"
            self.fragments.append([t - length, t, kind])
            t -= length
        self.fragments.reverse()
        self.begins = [f[0] for f in self.fragments]

    def entry(self):
        return {"ID": self.id, "Name": self.device.get("name", self.id),
                "Computer": self.computer, "Source": self.device["id"],
                "Stream": "main", "Type": self.type}

    def spans(self, start=None, end=None):
        """(begin, end, kind) of the fragments that overlap the range."""
        now = time.time()
        for begin, stop, kind in self.fragments:
            stop = now if stop is None else stop
            if (end is None or begin < end) and (start is None or stop > start):
                yield begin, stop, kind

    def recorded_at(self, moment):
        i = bisect.bisect_right(self.begins, moment) - 1
        if i < 0:
            return False
        stop = self.fragments[i][1]
        return moment < (time.time() + 1 if stop is None else stop)

    def bitmap(self, start, end, columns):
        bits = bytearray((2 * columns + 7) // 8)
        width = (end - start) / columns
        for begin, stop, kind in self.spans(start, end):
            first = max(0, int((begin - start) // width))
            last = min(columns - 1, int((stop - start - 1e-9) // width))
            bit = 0 if kind == "Continuous" else 1
            for c in range(first, last + 1):
                n = 2 * c + bit
                bits[n // 8] |= 1 << (n % 8)
        return base64.b64encode(bytes(bits)).decode("ascii")


class Pool:
    def __init__(self, session_id, start):
        self.id = "pool-" + uuid.uuid4().hex[:12]
        self.session = session_id
        self.base_time = start
        self.base_wall = time.monotonic()
        self.speed = 100.0
        self.generation = 0  # raised at every jump, so streams restart there

    def position(self):
        return self.base_time + (time.monotonic() - self.base_wall) * self.speed / 100.0

    def set_position(self, moment, jump=True):
        self.base_time = moment
        self.base_wall = time.monotonic()
        if jump:
            self.generation += 1

    def set_speed(self, speed):
        self.base_time = self.position()
        self.base_wall = time.monotonic()
        self.speed = speed


class Archive(Extra):
    def __init__(self, sim):
        self.sim = sim
        rnd = random.Random(sim.options.seed * 7919)
        now = time.time()
        self.records = {}
        # Each computer's records, in inventory order: a large inventory is
        # not searched whole for every records request.
        self.by_computer = {}
        for device in sim.inventory.sources():
            record = Record(device, rnd, now)
            self.records[record.id] = record
            self.by_computer.setdefault(record.computer, []).append(record)
        self.pools = {}
        sim.sessions.on_expire.append(self.session_ended)
        sim.route("GET", r"(?P<computer>[^/]+)/records", self.h_records)
        sim.route("POST", r"(?P<computer>[^/]+)/(?P<record>[^/]+)/fragments", self.h_bitmaps)
        sim.route("GET", r"(?P<computer>[^/]+)/(?P<record>[^/]+)/fragments", self.h_fragments)
        sim.route("GET", r"(?P<computer>[^/]+)/(?P<record>[^/]+)/RecordingsOnDays", self.h_days)
        sim.route("POST", r"replay", self.h_pool_create)
        sim.route("DELETE", r"replay/(?P<pool>[^/]+)", self.h_pool_delete)
        sim.route("PUT", r"replay/(?P<pool>[^/]+)/time", self.h_pool_set_time)
        sim.route("GET", r"replay/(?P<pool>[^/]+)/time", self.h_pool_time)
        sim.route("PUT", r"replay/(?P<pool>[^/]+)/speed", self.h_pool_speed)
        sim.route("POST", r"replay/(?P<pool>[^/]+)/move/(?P<step>NextFrame|PreviousFrame)",
                  self.h_pool_step)
        sim.route("POST", r"replay/(?P<pool>[^/]+)/getfragmenttime/(?P<which>ClosestNext|ClosestPrevious)",
                  self.h_pool_closest)

    # ---- records and recording data ------------------------------------

    def computer_or_error(self, call):
        computer = call.match.group("computer")
        device = self.sim.inventory.by_id.get(computer)
        if not device or device["kind"] != "computer":
            return None, error_reply(404, "no such computer")
        return computer, None

    def record_or_error(self, call):
        computer, error = self.computer_or_error(call)
        if error is not None:
            return None, error
        record = self.records.get(call.match.group("record"))
        if not record or record.computer != computer:
            return None, error_reply(404, "no such record on this computer")
        return record, None

    def range_or_error(self, call):
        values = []
        for name in ("from", "to"):
            moment = parse_time(call.query.get(name, ""))
            if moment is None:
                return None, error_reply(400, "\"%s\" is missing or unreadable" % name)
            values.append(moment)
        if values[1] <= values[0]:
            return None, error_reply(400, "\"to\" must be later than \"from\"")
        return values, None

    def record_and_range(self, call):
        record, error = self.record_or_error(call)
        span = None
        if error is None:
            span, error = self.range_or_error(call)
        return record, span, error

    async def h_records(self, call):
        computer, error = self.computer_or_error(call)
        if error is not None:
            return error
        return json_reply([r.entry() for r in self.by_computer.get(computer, [])])

    async def h_bitmaps(self, call):
        refusal = self.sim.json_body_refusal(call, ("from", "to"), bitmap_body_faults)
        if refusal is not None:
            return refusal
        record, span, error = self.record_and_range(call)
        if error is not None:
            return error
        sources = call.json["Sources"]
        path = call.request.path
        first = sources[0]
        if self.sim.refuses("firstSource", path, first["SourceId"] != record.id
                            or first["ComputerId"] != record.computer):
            return error_reply(400, "the first source must be the record of the path")
        wanted = [self.records.get(s["SourceId"]) for s in sources]
        unknown = [s["SourceId"] for s, r in zip(sources, wanted)
                   if r is None or r.computer != s["ComputerId"]]
        if self.sim.refuses("unknownSource", path, unknown):
            return error_reply(404, "no such record on that computer: " + ", ".join(unknown))
        width = call.json["PixelWidth"]
        return json_reply([{"SourceId": r.id, "Base64BitMap": r.bitmap(span[0], span[1], width)}
                           for r in wanted])

    async def h_fragments(self, call):
        record, span, error = self.record_and_range(call)
        if error is not None:
            return error
        return json_reply([{"Begin": format_time(b), "End": format_time(e),
                            "Color": KINDS[k], "Type": k}
                           for b, e, k in record.spans(span[0], span[1])])

    async def h_days(self, call):
        record, span, error = self.record_and_range(call)
        if error is not None:
            return error
        days = {}
        for begin, stop, kind in record.spans(span[0], span[1]):
            t = max(begin, span[0])
            while t < min(stop, span[1]):
                day = time.strftime("%Y-%m-%d", time.localtime(t))
                days.setdefault(day, t)
                lt = time.localtime(t)
                t = time.mktime((lt.tm_year, lt.tm_mon, lt.tm_mday + 1, 0, 0, 0, 0, 0, -1))
        return json_reply([format_time(days[d]) for d in sorted(days)])

    # ---- replay pools ----------------------------------------------------

    def pool_or_error(self, call):
        pool = self.pools.get(call.match.group("pool"))
        if not pool:
            return None, error_reply(404, "no such replay pool")
        return pool, None

    async def h_pool_create(self, call):
        start = parse_time(call.query.get("time", ""))
        if self.sim.refuses("poolTime", call.request.path, start is None):
            return error_reply(400, "\"time\" is missing or unreadable")
        pool = Pool(call.session.id, start)
        self.pools[pool.id] = pool
        return quoted(pool.id)

    async def h_pool_delete(self, call):
        pool, error = self.pool_or_error(call)
        if error is not None:
            return error
        self.drop_pool(pool.id)
        return json_reply({"ID": pool.id})

    async def h_pool_set_time(self, call):
        pool, error = self.pool_or_error(call)
        if error is not None:
            return error
        moment = parse_time(call.query.get("time", ""))
        if moment is None:
            return error_reply(400, "\"time\" is missing or unreadable")
        pool.set_position(moment)
        self.changed(pool)
        return json_reply({"Time": format_time(moment)})

    async def h_pool_time(self, call):
        pool, error = self.pool_or_error(call)
        if error is not None:
            return error
        return quoted(format_time(pool.position()))

    async def h_pool_speed(self, call):
        pool, error = self.pool_or_error(call)
        if error is not None:
            return error
        try:
            speed = float(call.query.get("speed", ""))
        except ValueError:
            return error_reply(400, "\"speed\" is missing or not a number")
        if speed != speed or abs(speed) > 1e6:
            return error_reply(400, "\"speed\" is out of range")
        pool.set_speed(speed)
        self.changed(pool)
        return json_reply({"Speed": speed})

    async def h_pool_step(self, call):
        pool, error = self.pool_or_error(call)
        if error is not None:
            return error
        step = 1.0 / 25
        pool.set_speed(0.0)
        forward = call.match.group("step") == "NextFrame"
        pool.set_position(pool.position() + (step if forward else -step), jump=False)
        self.changed(pool, stepped=True)
        return json_reply({"Time": format_time(pool.position())})

    def changed(self, pool, stepped=False):
        if self.sim.media:
            self.sim.media.pool_changed(pool, stepped)

    def pool_records(self, pool):
        streamed = self.sim.media.pool_sources(pool.id) if self.sim.media else []
        chosen = [self.records[r] for r in streamed if r in self.records]
        return chosen or list(self.records.values())

    async def h_pool_closest(self, call):
        pool, error = self.pool_or_error(call)
        if error is not None:
            return error
        position = pool.position()
        # Each record's fragments are in order of their begins: one search
        # per record, so that a large archive answers at once.
        found = None
        for record in self.pool_records(pool):
            if call.match.group("which") == "ClosestNext":
                i = bisect.bisect_right(record.begins, position + 0.001)
                if i < len(record.begins) and (found is None or record.begins[i] < found):
                    found = record.begins[i]
            else:
                i = bisect.bisect_left(record.begins, position - 0.5) - 1
                if i >= 0 and (found is None or record.begins[i] > found):
                    found = record.begins[i]
        if found is None:
            return error_reply(404, "no recorded fragment in that direction")
        return quoted(format_time(found))

    def drop_pool(self, pool_id):
        self.pools.pop(pool_id, None)
        if self.sim.media:
            self.sim.media.pool_dropped(pool_id)

    def session_ended(self, session):
        for pool_id in [p.id for p in self.pools.values() if p.session == session.id]:
            self.drop_pool(pool_id)

    def controls(self):
        return {("GET", "archive"): lambda s, r: {
            "records": {rid: [[format_time(b), format_time(e), k] for b, e, k in rec.spans()]
                        for rid, rec in self.records.items()},
            "pools": {p.id: {"time": format_time(p.position()), "speed": p.speed,
                             "session": p.session} for p in self.pools.values()}}}

    def state(self):
        return {"pools": len(self.pools)}


def install(sim):
    archive = Archive(sim)
    sim.archive = archive
    sim.extras.append(archive)
