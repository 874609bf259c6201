"""The simulated media server: HTTP facade, sessions, devices and control endpoint."""

import asyncio
import json
import re
import time
from urllib.parse import unquote

from aiohttp import web

from faults import Faults, PathRule
from inventory import KIND_WORDS, Inventory
from sessions import SessionTable
from simcore import BadQuery, RequestLog, error_reply, json_reply, parse_form, parse_query

ROOT = "/VorlanFacade/"
CONTROL = "/_sim/"
PTZ_COMMANDS = {
    "Left", "LeftStop", "Right", "RightStop", "Up", "UpStop", "Down", "DownStop",
    "ZoomIn", "ZoomInStop", "ZoomOut", "ZoomOutStop", "ChosePreset", "Trace",
    "StopTrace", "OccupyTelemetring", "FreeTelemetring",
}
HANG_SECONDS = 3600
# Prefix of the telemetry holders set through the control endpoint.
OTHER_OPERATOR = "operator:"
# The rules of a strict server; each refusal can also be forced by a test.
STRICT_CHECKS = ("contentType", "missingItems", "firstSource", "unknownSource", "poolTime",
                 "repeatedItem", "deviceType")


class Call:
    """One facade request with its query decoded as a web server does."""

    def __init__(self, request, subpath, body, session=None):
        self.request = request
        self.method = request.method
        self.subpath = subpath
        self.query_items = parse_query(request.rel_url.raw_query_string)
        self.query = dict(self.query_items)
        self.body = body
        self.form = dict(parse_form(body))
        self.session = session
        self.match = None
        self.json = None  # the checked JSON body, once a handler has read it

    def param(self, name, default=None):
        """A parameter from the query, else from a form body."""
        if name in self.query:
            return self.query[name]
        return self.form.get(name, default)


class Simulator:
    def __init__(self, options):
        self.options = options
        self.inventory = Inventory(options.inventory)
        self.sessions = SessionTable(options.session_timeout)
        self.faults = Faults()
        self.log = RequestLog(options.log)
        self.routes = []
        self.counters = {"requests": 0, "refused": 0, "sessionsOpened": 0}
        self.commands = []      # user commands and camera control, in arrival order
        self.telemetry = {}     # camera id -> session id holding its telemetry
        self.media = None
        self.archive = None
        self.extras = []        # modules that add routes and state
        self.hang_release = asyncio.Event()
        self._route("POST", r"session", self.h_session_open, session=False)
        self._route("PUT", r"session/KeepAlive", self.h_keepalive, session=False)
        self._route("GET", r"devices", self.h_devices)
        self._route("GET", r"usercommands", self.h_usercommands)
        self._route("POST", r"usercommands/(?P<id>[^/]+)", self.h_usercommand_run)
        self._route("POST", r"camera/(?P<id>[^/]+)", self.h_camera)

    # ---- routing -------------------------------------------------------

    def _route(self, method, pattern, handler, session=True):
        self.routes.append((method, re.compile(pattern + r"\Z"), handler, session))

    def route(self, method, pattern, handler, session=True):
        self._route(method, pattern, handler, session)

    def find_route(self, method, raw_subpath):
        """(handler, needs_session, match) of the route, or (None, path_known, None).

        Routes match the path as it came, before decoding, as a web server
        splits it: an id's escaped "/" stays inside its segment. The match
        gives each id decoded."""
        path_known = False
        for m, regex, handler, needs_session in self.routes:
            match = regex.match(raw_subpath)
            if match:
                path_known = True
                if m == method:
                    return handler, needs_session, DecodedMatch(match)
        return None, path_known, None

    async def handle(self, request):
        body_bytes = await request.read()
        body = body_bytes.decode("utf-8", "replace")
        raw_path = request.rel_url.raw_path
        path = unquote(raw_path)
        if path.startswith(CONTROL):
            return await self.control(request, path[len(CONTROL):], body)
        self.counters["requests"] += 1
        try:
            items, bad_query = parse_query(request.rel_url.raw_query_string), None
        except BadQuery as error:
            items, bad_query = [], str(error)
        entry = {
            "time": time.time(), "method": request.method, "path": path,
            "rawPath": raw_path, "rawQuery": request.rel_url.raw_query_string,
            "query": dict(items), "queryItems": items,
            "headers": {k: v for k, v in request.headers.items()},
            "body": body,
        }
        self.log.add(entry)
        if bad_query:
            reply = error_reply(400, bad_query)
        else:
            reply = await self.answer(request, path, body)
        # Only the copy kept in memory learns the answer: the file has the
        # request as it arrived.
        entry["status"] = reply.status
        return reply

    async def answer(self, request, path, body):
        rule = self.faults.path_rule(request.method, path, body)
        reply = await self.apply_rule(rule, request) if rule else None
        if reply is None:
            reply = await self.routed_answer(request, body)
        if rule and rule.drip_ms:
            return await drip(request, reply, rule.drip_ms)
        if rule and rule.bytes_per_second > 0:
            return await pace(request, reply, rule.bytes_per_second)
        return reply

    async def routed_answer(self, request, body):
        raw_path = request.rel_url.raw_path
        if not raw_path.startswith(ROOT):
            return error_reply(404, "not found")
        subpath = raw_path[len(ROOT):]
        path = unquote(raw_path)
        keys = [k for k, _ in parse_query(request.rel_url.raw_query_string)]
        if self.refuses("repeatedItem", path, len(keys) != len(set(keys))):
            return error_reply(400, "a query item is repeated")
        handler, needs_session, match = self.find_route(request.method, subpath)
        if handler is None:
            path_known = needs_session
            if path_known:
                return error_reply(405, "method not allowed")
            return error_reply(404, "unknown request")
        session = None
        if needs_session:
            session = self.sessions.find(request.headers.get("VorlanSession"))
            if session is None:
                self.counters["refused"] += 1
                return error_reply(401, "no valid session")
        call = Call(request, subpath, body, session)
        call.match = match
        return await handler(call)

    async def hang(self):
        """Holds a reply until the faults are cleared (then it is answered late) or for an hour."""
        release = self.hang_release
        try:
            await asyncio.wait_for(release.wait(), HANG_SECONDS)
        except asyncio.TimeoutError:
            pass

    def release_hangs(self):
        self.hang_release.set()
        self.hang_release = asyncio.Event()

    async def apply_rule(self, rule, request):
        if rule.hang:
            await self.hang()
        if rule.delay_ms:
            await asyncio.sleep(rule.delay_ms / 1000.0)
        if rule.reset:
            # The connection ends without an answer: a network error for the client.
            request.transport.abort()
            return web.Response(status=499)
        if rule.body is not None:
            return web.Response(status=rule.status, text=rule.body,
                                content_type="text/plain")
        if rule.body_bytes is not None:
            return web.Response(status=rule.status, body=rule.body_bytes, content_type="application/json")
        if rule.error is not None:
            return json_reply({"error": rule.error}, rule.status)
        if rule.json is not None:
            return json_reply(rule.json, rule.status)
        if rule.status != 200:
            return web.Response(status=rule.status)
        return None  # only a delay: answer normally

    # ---- strict checks -------------------------------------------------

    def refuses(self, check, path, broken):
        """Whether the strict server refuses: the request breaks the rule, or
        a test forced this check to refuse it."""
        return bool(broken) or self.faults.take_strict(check, path)

    def json_body_refusal(self, call, required_query, check_body):
        """The answer refusing a POST with a JSON body, or None when it passes.

        The body must be sent as JSON and hold an object; `required_query`
        names query items it must carry, and `check_body(body)` returns the
        missing or broken items of the object (a list of texts).
        """
        path = call.request.path
        if self.refuses("contentType", path, call.request.content_type != "application/json"):
            return error_reply(415, "the body must be sent as application/json")
        try:
            body = json.loads(call.body)
        except ValueError:
            return error_reply(400, "the body is not JSON")
        if not isinstance(body, dict):
            return error_reply(400, "the body must be a JSON object")
        missing = [name for name in required_query if name not in call.query] + check_body(body)
        if self.refuses("missingItems", path, missing):
            return error_reply(400, "missing or unreadable: " + ", ".join(missing or ["(forced)"]))
        call.json = body
        return None

    # ---- sessions ------------------------------------------------------

    async def h_session_open(self, call):
        fault = self.faults.session
        mode = fault["mode"]
        if mode != "none":
            self.faults.take("session", fault)
        if mode == "hang":
            await self.hang()
        if mode == "delay":
            await asyncio.sleep(fault.get("delayMs", 0) / 1000.0)
        if mode == "refuse":
            return web.Response(status=int(fault.get("status", 503)), reason=fault.get("reason") or None,
                                text="session refused by fault injection")
        if mode == "badjson":
            return web.Response(status=200, text="<html>not json</html>",
                                content_type="text/html")
        user = call.query.get("user", "")
        password = call.query.get("pw")
        if user not in self.inventory.users or self.inventory.users[user] != password:
            return error_reply(401, "wrong user name or password")
        # A chosen id is handed out as it is, as a broken or hostile server might.
        session = self.sessions.open(user, fault.get("id") if mode == "id" else None)
        self.counters["sessionsOpened"] += 1
        return json_reply({"ID": session.id, "TCPPortNumber": self.media_port()})

    async def h_keepalive(self, call):
        fault = self.faults.keepalive
        mode = fault["mode"]
        if mode == "hang":
            await self.hang()
        if mode == "status":
            return error_reply(int(fault.get("status", 500)), "keep-alive refused")
        session = self.sessions.find(call.request.headers.get("VorlanSession"))
        if session is None:
            return error_reply(401, "no valid session")
        if mode != "norenew":
            self.sessions.renew(session)
        return json_reply({"ID": session.id})

    def media_port(self):
        return self.media.port if self.media else 0

    # ---- devices and control -------------------------------------------

    async def h_devices(self, call):
        words = [w for w in call.query.get("type", "").split(",") if w]
        unknown = [w for w in words if w not in KIND_WORDS]
        if self.refuses("deviceType", call.request.path, unknown):
            return error_reply(400, "unknown device type: " + ", ".join(unknown))
        return json_reply(self.inventory.devices(words))

    async def h_usercommands(self, call):
        return json_reply(self.inventory.devices(["user_command"]))

    async def h_usercommand_run(self, call):
        device = self.inventory.by_id.get(call.match.group("id"))
        if not device or device["kind"] != "user_command":
            return error_reply(404, "no such user command")
        self.record_command(call, device["id"], "run", None)
        return json_reply({"ID": device["id"], "result": "done"})

    async def h_camera(self, call):
        camera_id = call.match.group("id")
        device = self.inventory.by_id.get(camera_id)
        if not device or device["kind"] != "camera":
            return error_reply(404, "no such camera")
        command = call.query.get("command", "")
        param = call.query.get("param")
        if not device.get("ptz"):
            return json_reply({"error": "camera is not steerable"})
        if command not in PTZ_COMMANDS:
            return json_reply({"error": "unknown command"})
        holder = self.telemetry.get(camera_id)
        held_elsewhere = holder and holder != call.session.id and self.holder_alive(holder)
        if command == "OccupyTelemetring":
            if held_elsewhere:
                return json_reply({"error": "telemetry is occupied by another user"})
            self.telemetry[camera_id] = call.session.id
        elif held_elsewhere and command != "FreeTelemetring":
            # Another operator steers the camera: a conflict, not a bad request.
            return error_reply(409, "telemetry is occupied by another user")
        elif command == "FreeTelemetring":
            self.telemetry.pop(camera_id, None)
        elif command in ("ChosePreset", "Trace"):
            # The parameter names a preset or trace by its key or by its text.
            kind = "presets" if command == "ChosePreset" else "traces"
            names = {str(v) for item in device.get(kind, [])
                     for v in (item.get("Key"), item.get("Value"))}
            if param is not None and param not in names:
                return json_reply({"error": "no such " + kind[:-1]})
        self.record_command(call, camera_id, command, param)
        return json_reply({"ID": camera_id, "command": command})

    def holder_alive(self, holder):
        # An operator of another client (set through the control endpoint)
        # holds until released there; a session of this server while it lives.
        return holder.startswith(OTHER_OPERATOR) or self.sessions.find(holder) is not None

    def record_command(self, call, device_id, command, param):
        self.commands.append({"time": time.time(), "device": device_id, "command": command,
                              "param": param, "session": call.session.id})

    # ---- control endpoint ----------------------------------------------

    async def control(self, request, what, body):
        try:
            conf = json.loads(body) if body.strip() else {}
        except ValueError:
            return error_reply(400, "control body is not JSON")
        if not isinstance(conf, dict):
            return error_reply(400, "control body must be a JSON object")
        method = request.method
        key = (method, what.rstrip("/"))
        handler = self.controls().get(key)
        if handler is None:
            return error_reply(404, "unknown control " + method + " " + what)
        try:
            result = handler(conf, request)
            if asyncio.iscoroutine(result):
                result = await result
        except (ValueError, TypeError, KeyError, re.error) as e:
            return error_reply(400, "bad control request: %s" % e)
        return json_reply(result if result is not None else {"ok": True})

    def controls(self):
        table = {
            ("GET", "state"): lambda s, r: self.state(),
            ("GET", "requests"): self.c_requests,
            ("DELETE", "requests"): lambda s, r: self.log.clear(),
            ("GET", "faults"): lambda s, r: self.faults.describe(),
            ("DELETE", "faults"): self.c_faults_clear,
            ("POST", "faults/session"): self.c_fault_session,
            ("POST", "faults/keepalive"): self.c_fault_keepalive,
            ("POST", "faults/path"): self.c_fault_path,
            ("DELETE", "faults/path"): self.c_fault_path_clear,
            ("POST", "faults/strict"): self.c_fault_strict,
            ("POST", "sessions/expire"): self.c_sessions_expire,
            ("POST", "telemetry"): self.c_telemetry,
            ("POST", "config"): self.c_config,
        }
        for extra in self.extras:
            table.update(extra.controls())
        return table

    def state(self):
        state = {"sessions": self.sessions.count(), "sessionList": self.sessions.describe(),
                 "streams": 0, "mediaConnections": 0, "commands": self.commands,
                 "telemetry": self.telemetry, "counters": self.counters,
                 "sessionTimeout": self.sessions.timeout,
                 "httpPort": self.options.bound_http_port, "mediaPort": self.media_port()}
        for extra in self.extras:
            state.update(extra.state())
        return state

    def c_requests(self, conf, request):
        path = request.query.get("path")
        return [e for e in self.log.entries if not path or e["path"] == path]

    def c_faults_clear(self, conf, request):
        self.faults.reset()
        self.release_hangs()

    def c_fault_session(self, conf, request):
        self.faults.session = {"mode": conf.get("mode", "none"),
                               "id": str(conf.get("id", "")),
                               "status": int(conf.get("status", 503)),
                               "delayMs": int(conf.get("delayMs", 0)),
                               "count": int(conf.get("count", -1)),
                               # The HTTP reason phrase of a refusal, as a broken or
                               # hostile server might word it (one line).
                               "reason": str(conf.get("reason") or "").replace("\r", " ").replace("\n", " ")}

    def c_fault_keepalive(self, conf, request):
        self.faults.keepalive = {"mode": conf.get("mode", "none"),
                                 "status": int(conf.get("status", 500))}

    def c_fault_path(self, conf, request):
        if not conf.get("path"):
            return error_dict("a path rule needs \"path\"")
        self.faults.paths.insert(0, PathRule(conf))

    def c_fault_strict(self, conf, request):
        check = conf.get("check")
        if check not in STRICT_CHECKS:
            raise ValueError("\"check\" must be one of " + ", ".join(STRICT_CHECKS))
        self.faults.strict.append({"check": check, "path": conf.get("path"),
                                   "count": max(1, int(conf.get("count", 1)))})

    def c_fault_path_clear(self, conf, request):
        path = conf.get("path")
        self.faults.paths = [r for r in self.faults.paths if path and r.path != path]

    def c_sessions_expire(self, conf, request):
        if conf.get("id"):
            self.sessions.expire(conf["id"])
        else:
            self.sessions.expire_all()

    def c_telemetry(self, conf, request):
        camera = conf.get("camera")
        device = self.inventory.by_id.get(camera)
        if not device or device["kind"] != "camera":
            return error_dict("no such camera")
        holder = conf.get("holder")
        if holder:
            self.telemetry[camera] = OTHER_OPERATOR + str(holder)
        else:
            self.telemetry.pop(camera, None)

    def c_config(self, conf, request):
        if "sessionTimeout" in conf:
            self.sessions.timeout = float(conf["sessionTimeout"])
        for extra in self.extras:
            extra.configure(conf)

    # ---- life ----------------------------------------------------------

    def background(self):
        return [c for extra in self.extras for c in extra.background()]

    async def sweep_loop(self):
        while True:
            await asyncio.sleep(0.5)
            self.sessions.sweep()


def error_dict(text):
    return {"error": text}


class DecodedMatch:
    """A route's match on the path as it came, giving each group decoded."""

    def __init__(self, match):
        self._match = match

    def group(self, name):
        return unquote(self._match.group(name))


PACE_STEP_SECONDS = 0.05


async def stream_slowly(request, reply, send):
    """Answers with the reply's status, type and full length, then lets
    send(stream, body) write the body as slowly as it likes."""
    body = reply.body or b""
    stream = web.StreamResponse(status=reply.status, reason=reply.reason)
    stream.content_type = reply.content_type
    stream.content_length = len(body)
    await stream.prepare(request)
    try:
        await send(stream, body)
        await stream.write_eof()
    except (ConnectionError, OSError):
        pass  # the client gave up
    return stream


async def pace(request, reply, bytes_per_second):
    """Sends the reply's body at a steady rate, a piece every 50 ms.

    Each piece brings the bytes sent up to what the rate allows by then, so
    that late wake-ups do not slow the whole reply down."""
    async def send(stream, body):
        started = time.monotonic()
        sent = 0
        while sent < len(body):
            await asyncio.sleep(PACE_STEP_SECONDS)
            due = min(len(body), int((time.monotonic() - started) * bytes_per_second))
            if due > sent:
                await stream.write(body[sent:due])
                sent = due
    return await stream_slowly(request, reply, send)


async def drip(request, reply, interval_ms):
    """Sends the reply's body one byte every interval_ms milliseconds."""
    async def send(stream, body):
        for i in range(len(body)):
            await stream.write(body[i:i + 1])
            await asyncio.sleep(interval_ms / 1000.0)
    return await stream_slowly(request, reply, send)
