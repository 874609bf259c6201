"""Self-test of the media-server simulator, talking to it as the client does."""

import base64
import http.client
import json
import os
import socket
import struct
import subprocess
import tempfile
import threading
import time
import unittest
from datetime import datetime, timedelta

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "..", "..", "tools", "mediaserver-sim", "mediaserver_sim.py")
USER, PASSWORD = "admin", "admin-pass"
SESSION_TIMEOUT = 2.0


def iso(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + "%03d" % (moment.microsecond // 1000)


class Simulator:
    def __init__(self, *extra):
        self.dir = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.dir.name, "requests.jsonl")
        cache = os.environ.get("SIM_CACHE_DIR") or os.path.join(self.dir.name, "cache")
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", SCRIPT, "--http-port", "0", "--media-port", "0",
             "--log", self.log, "--cache-dir", cache,
             "--session-timeout", str(SESSION_TIMEOUT), "--exit-with-stdin"] + list(extra),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ports = json.loads(self.proc.stdout.readline())
        self.http_port, self.media_port = ports["httpPort"], ports["mediaPort"]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)
        self.proc.stdin.close()
        self.proc.stdout.close()
        self.dir.cleanup()

    def request(self, method, path, query="", headers=None, body=b"", timeout=10):
        """(status, body bytes) of one request; path below /VorlanFacade unless it starts with /."""
        conn = http.client.HTTPConnection("127.0.0.1", self.http_port, timeout=timeout)
        target = path if path.startswith("/") else "/VorlanFacade/" + path
        if query:
            target += "?" + query
        try:
            conn.request(method, target, body=body, headers=headers or {})
            reply = conn.getresponse()
            return reply.status, reply.read()
        finally:
            conn.close()

    def control(self, method, path, conf=None):
        status, data = self.request(method, "/_sim/" + path, body=json.dumps(conf or {}).encode())
        assert status == 200, (status, data)
        return json.loads(data)

    def open_session(self, user=USER, pw=PASSWORD):
        status, data = self.request("POST", "session",
                                    "user=%s&pw=%s&url=pelvorn&client=pelvorn" % (user, pw))
        return status, json.loads(data) if status == 200 else None

    def logged(self, path):
        with open(self.log, encoding="utf-8") as f:
            return [e for e in map(json.loads, f) if e["path"] == path]


class KeepAlive(threading.Thread):
    """Keeps a session alive as the client does, so that a test that runs long
    on a loaded machine does not lose its session (and its streams) midway."""

    def __init__(self, sim, session_id):
        super().__init__(daemon=True)
        self.sim, self.headers = sim, {"VorlanSession": session_id}
        self.stopping = threading.Event()

    def run(self):
        while not self.stopping.wait(SESSION_TIMEOUT / 4):
            try:
                self.sim.request("PUT", "session/KeepAlive", headers=self.headers, timeout=SESSION_TIMEOUT)
            except OSError:
                pass

    def stop(self):
        self.stopping.set()
        self.join()


class MediaSocket:
    """The client's side of a media connection: it reads, never writes."""

    def __init__(self, sim):
        self.sock = socket.create_connection(("127.0.0.1", sim.media_port), timeout=10)
        self.buffer = b""

    def recv_some(self):
        data = self.sock.recv(65536)
        if not data:
            raise EOFError("socket closed")
        return data

    def read(self, n):
        while len(self.buffer) < n:
            self.buffer += self.recv_some()
        out, self.buffer = self.buffer[:n], self.buffer[n:]
        return out

    def identifier(self):
        first = self.recv_some()  # the identifier comes in one piece
        return first

    def block(self):
        length = struct.unpack("<i", self.read(4))[0]
        header = json.loads(self.read(length))
        return header, self.read(header["DataLen"])

    def close(self):
        self.sock.close()


class SimulatorTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sim = Simulator("--journal-interval", "0.3")

    @classmethod
    def tearDownClass(cls):
        cls.sim.stop()

    def setUp(self):
        self.sim.control("DELETE", "faults")
        status, session = self.sim.open_session()
        self.assertEqual(status, 200)
        self.headers = {"VorlanSession": session["ID"]}
        keepalive = KeepAlive(self.sim, session["ID"])
        keepalive.start()
        self.addCleanup(keepalive.stop)

    def get_json(self, method, path, query="", body=b"", headers=None):
        h = dict(self.headers, **(headers or {}))
        status, data = self.sim.request(method, path, query, h, body)
        self.assertEqual(status, 200, data)
        return json.loads(data)

    # ---- sessions --------------------------------------------------------

    def test_session_reply_and_wrong_password(self):
        status, session = self.sim.open_session()
        self.assertEqual(status, 200)
        self.assertTrue(session["ID"])
        self.assertEqual(session["TCPPortNumber"], self.sim.media_port)
        self.assertNotEqual(self.sim.open_session(pw="wrong")[0], 200)
        self.assertNotEqual(self.sim.open_session(user="nobody")[0], 200)

    def test_query_is_decoded_as_a_web_server_does(self):
        # The second user's password is "op+pass 1": "+" in a query is a blank.
        self.assertEqual(self.sim.open_session("operator", "op%2Bpass+1")[0], 200)
        self.assertEqual(self.sim.open_session("operator", "op%2Bpass%201")[0], 200)
        self.assertNotEqual(self.sim.open_session("operator", "op+pass%201")[0], 200)
        self.assertNotEqual(self.sim.open_session("operator", "op%20pass%201")[0], 200)
        # Broken escapes and text that is not UTF-8 are refused.
        self.assertEqual(self.sim.open_session("operator", "op%2Bpass%2")[0], 400)
        self.assertEqual(self.sim.open_session("operator", "op%zzpass")[0], 400)
        self.assertEqual(self.sim.open_session("operator", "%C3%28")[0], 400)

    def test_keepalive_renews_and_silence_expires(self):
        _, session = self.sim.open_session()
        headers = {"VorlanSession": session["ID"]}
        for _ in range(4):
            time.sleep(SESSION_TIMEOUT * 0.4)
            self.assertEqual(self.sim.request("PUT", "session/KeepAlive", headers=headers)[0], 200)
        self.assertEqual(self.sim.request("GET", "usercommands", headers=headers)[0], 200)
        time.sleep(SESSION_TIMEOUT + 0.6)
        self.assertNotEqual(self.sim.request("PUT", "session/KeepAlive", headers=headers)[0], 200)
        self.assertNotEqual(self.sim.request("GET", "usercommands", headers=headers)[0], 200)
        ids = [s["id"] for s in self.sim.control("GET", "state")["sessionList"]]
        self.assertNotIn(session["ID"], ids)

    def test_requests_without_session_are_refused(self):
        for method, path in (("GET", "devices"), ("GET", "journalcategory"),
                             ("GET", "node-1/records"), ("POST", "replay")):
            with self.subTest(path=path):
                self.assertNotEqual(self.sim.request(method, path)[0], 200)
                self.assertNotEqual(self.sim.request(method, path, headers={
                    "VorlanSession": "{00000000-0000-0000-0000-000000000000}"})[0], 200)

    def test_session_faults(self):
        self.sim.control("POST", "faults/session", {"mode": "refuse", "status": 503, "count": 1})
        self.assertEqual(self.sim.open_session()[0], 503)
        self.assertEqual(self.sim.open_session()[0], 200)
        self.sim.control("POST", "faults/keepalive", {"mode": "status", "status": 500})
        self.assertEqual(self.sim.request("PUT", "session/KeepAlive", headers=self.headers)[0], 500)
        # A refusal may carry a reason phrase of the server's own wording.
        self.sim.control("POST", "faults/session", {"mode": "refuse", "status": 503, "count": 1,
                                                    "reason": "Busy <b>now</b>\nsoon"})
        conn = http.client.HTTPConnection("127.0.0.1", self.sim.http_port, timeout=10)
        try:
            conn.request("POST", "/VorlanFacade/session?user=admin&pw=admin-pass&url=pelvorn&client=pelvorn")
            reply = conn.getresponse()
            self.assertEqual((reply.status, reply.reason), (503, "Busy <b>now</b> soon"))
        finally:
            conn.close()

    def test_session_with_a_chosen_id(self):
        odd = 'sess:"odd"{x}'
        self.sim.control("POST", "faults/session", {"mode": "id", "id": odd, "count": 1})
        status, session = self.sim.open_session()
        self.assertEqual((status, session["ID"]), (200, odd))
        self.assertNotEqual(self.sim.open_session()[1]["ID"], odd)
        # A living session: its keep-alive and requests are taken.
        headers = {"VorlanSession": odd}
        self.assertEqual(self.sim.request("PUT", "session/KeepAlive", headers=headers)[0], 200)
        self.assertEqual(self.sim.request("GET", "usercommands", headers=headers)[0], 200)
        # Any text is handed out as it is.
        broken = "sessA\r\nX-Injected: yes \u00e9"
        self.sim.control("POST", "faults/session", {"mode": "id", "id": broken, "count": 1})
        self.assertEqual(self.sim.open_session()[1]["ID"], broken)

    # ---- devices ---------------------------------------------------------

    def test_device_list(self):
        devices = self.get_json("GET", "devices", "type=camera,microphone,computer")
        kinds = [d["Type"] for d in devices]
        self.assertEqual(kinds, sorted(kinds, key=["camera", "microphone", "computer"].index))
        self.assertGreaterEqual(kinds.count("computer"), 2)
        self.assertNotIn("user_command", kinds)
        ptz = [d for d in devices if d.get("IsPtz") is True]
        self.assertTrue(ptz and ptz[0]["Presets"] and ptz[0]["Traces"])
        for d in devices:
            self.assertTrue(set(d) >= {"ID", "Computer", "Name", "Type"})
        commands = self.get_json("GET", "usercommands")
        self.assertTrue(commands and all(c["Type"] == "user_command" for c in commands))

    def test_commands_are_answered_and_recorded(self):
        self.get_json("POST", "usercommands/cmd-1")
        self.get_json("POST", "camera/cam-2", "command=ChosePreset&param=2")
        self.get_json("POST", "camera/cam-2", "command=OccupyTelemetring")
        _, other = self.sim.open_session()
        status, data = self.sim.request("POST", "camera/cam-2", "command=OccupyTelemetring",
                                        {"VorlanSession": other["ID"]})
        self.assertIn("error", json.loads(data))
        # Steering a camera that another session holds is a conflict.
        status, data = self.sim.request("POST", "camera/cam-2", "command=ChosePreset&param=1",
                                        {"VorlanSession": other["ID"]})
        self.assertEqual(status, 409)
        self.assertIn("error", json.loads(data))
        self.get_json("POST", "camera/cam-2", "command=FreeTelemetring")
        recorded = [(c["device"], c["command"]) for c in self.sim.control("GET", "state")["commands"]]
        self.assertIn(("cmd-1", "run"), recorded)
        self.assertIn(("cam-2", "ChosePreset"), recorded)
        logged = self.sim.logged("/VorlanFacade/camera/cam-2")
        self.assertEqual(logged[0]["query"], {"command": "ChosePreset", "param": "2"})
        self.assertEqual(logged[0]["headers"]["VorlanSession"], self.headers["VorlanSession"])

    def test_other_operator_holds_a_camera(self):
        self.sim.control("POST", "telemetry", {"camera": "cam-4", "holder": "desk 2"})
        self.assertEqual(self.sim.control("GET", "state")["telemetry"]["cam-4"], "operator:desk 2")
        status, _ = self.sim.request("POST", "camera/cam-4", "command=Left", self.headers)
        self.assertEqual(status, 409)
        self.assertIn("error", self.get_json("POST", "camera/cam-4", "command=OccupyTelemetring"))
        self.sim.control("POST", "telemetry", {"camera": "cam-4"})
        self.assertNotIn("cam-4", self.sim.control("GET", "state")["telemetry"])
        self.assertNotIn("error", self.get_json("POST", "camera/cam-4", "command=Left"))
        self.assertIn("error", self.sim.control("POST", "telemetry", {"camera": "mic-1", "holder": "x"}))

    def test_unknown_ids_are_refused(self):
        now = datetime.now()
        span = "from=%s&to=%s" % (iso(now - timedelta(hours=1)), iso(now))
        cases = [("GET", "nowhere/records", ""), ("POST", "nowhere/journal", ""),
                 ("GET", "node-1/rec-cam-3/fragments", span),  # a record of node-2
                 ("GET", "replay/pool-none/time", ""), ("DELETE", "translation/st-none", ""),
                 ("POST", "usercommands/cam-1", ""), ("POST", "camera/cmd-1", "command=Left"),
                 ("POST", "00000000-0000-0000-0000-000000000000/translation", "source=cam-1"),
                 ("GET", "no/such/request", "")]
        for method, path, query in cases:
            with self.subTest(path=path):
                status, data = self.sim.request(method, path, query, self.headers)
                self.assertNotEqual(status, 200)
                self.assertIn("error", json.loads(data))

    # ---- journal ---------------------------------------------------------

    def journal(self, offset, body, days=2):
        now = datetime.now()
        query = "from=%s&limit=50&offset=%d&orderby=Date&to=%s" % (
            iso(now - timedelta(days=days)), offset, iso(now))
        return self.get_json("POST", "node-1/journal", query, json.dumps(body).encode(),
                             {"Content-Type": "application/json"})

    def test_journal_pages_and_filters(self):
        categories = self.get_json("GET", "journalcategory")
        self.assertTrue(all(set(c) == {"ID", "Name"} for c in categories))
        plain = {"Direction": "1", "EventSubjectTypes": None, "SortColumn": "0", "Types": None}
        first, second = self.journal(0, plain), self.journal(50, plain)
        self.assertEqual(len(first["Results"]), 50)
        self.assertFalse({json.dumps(e) for e in first["Results"]} &
                         {json.dumps(e) for e in second["Results"]})
        event = first["Results"][0]
        self.assertEqual(event["ComputerID"], "node-1")
        datetime.fromisoformat(event["Time"])
        filtered = self.journal(0, dict(plain, Categories=["5"], SearchString="DISK"), days=7)
        self.assertTrue(filtered["Results"])
        for e in filtered["Results"]:
            self.assertEqual(e["CategoryID"], "5")
            self.assertIn("disk", e["Text"].lower())

    def test_new_events_arrive_in_a_later_period(self):
        start = datetime.now()
        time.sleep(1.2)
        now = datetime.now()
        query = "from=%s&limit=50&offset=0&orderby=Date&to=%s" % (iso(start), iso(now))
        body = json.dumps({"Direction": "1", "EventSubjectTypes": None, "SortColumn": "0",
                           "Types": None}).encode()
        new = [self.get_json("POST", c + "/journal", query, body,
                             {"Content-Type": "application/json"})["Results"]
               for c in ("node-1", "node-2")]
        self.assertTrue(new[0] or new[1])

    # ---- strict refusals -------------------------------------------------

    def test_strict_refusals(self):
        now = datetime.now()
        span = "from=%s&to=%s" % (iso(now - timedelta(hours=1)), iso(now))
        journal_query = span + "&limit=50&offset=0&orderby=Date"
        journal_body = json.dumps({"Direction": "1", "EventSubjectTypes": None,
                                   "SortColumn": "0", "Types": None}).encode()
        as_json = {"Content-Type": "application/json"}

        def bitmap(*sources, width=3000):
            return json.dumps({"PixelWidth": width, "Sources": [
                {"ComputerId": c, "SourceId": r} for c, r in sources]}).encode()

        cases = [
            ("journal as text", "POST", "node-1/journal", journal_query, journal_body, {}, 415),
            ("journal without limit", "POST", "node-1/journal", span + "&offset=0&orderby=Date",
             journal_body, as_json, 400),
            ("journal without Direction", "POST", "node-1/journal", journal_query,
             b'{"EventSubjectTypes":null,"SortColumn":"0","Types":null}', as_json, 400),
            ("bitmap as text", "POST", "node-1/rec-cam-1/fragments", span,
             bitmap(("node-1", "rec-cam-1")), {}, 415),
            ("bitmap without to", "POST", "node-1/rec-cam-1/fragments", span.split("&")[0],
             bitmap(("node-1", "rec-cam-1")), as_json, 400),
            ("bitmap without sources", "POST", "node-1/rec-cam-1/fragments", span,
             b'{"PixelWidth": 3000, "Sources": []}', as_json, 400),
            ("bitmap source without computer", "POST", "node-1/rec-cam-1/fragments", span,
             b'{"PixelWidth": 3000, "Sources": [{"SourceId": "rec-cam-1"}]}', as_json, 400),
            ("path record not first", "POST", "node-1/rec-cam-1/fragments", span,
             bitmap(("node-1", "rec-cam-2"), ("node-1", "rec-cam-1")), as_json, 400),
            ("unknown source", "POST", "node-1/rec-cam-1/fragments", span,
             bitmap(("node-1", "rec-cam-1"), ("node-1", "rec-cam-3")), as_json, 404),
            ("pool without time", "POST", "replay", "time=", b"", {}, 400),
            ("pool with unreadable time", "POST", "replay", "time=yesterday", b"", {}, 400),
            ("repeated query item", "GET", "devices", "type=camera&type=computer", b"", {}, 400),
            ("unknown device type", "GET", "devices", "type=camera,lamp", b"", {}, 400),
        ]
        for name, method, path, query, body, headers, status in cases:
            with self.subTest(name):
                got, data = self.sim.request(method, path, query, dict(self.headers, **headers), body)
                self.assertEqual(got, status, data)
                self.assertIn("error", json.loads(data))
        # What passes every check.
        self.get_json("POST", "node-1/journal", journal_query, journal_body, as_json)
        self.get_json("POST", "node-1/rec-cam-1/fragments", span,
                      bitmap(("node-1", "rec-cam-1"), ("node-1", "rec-cam-2")), as_json)
        self.get_json("GET", "devices", "type=camera,computer")

    def test_forced_strict_refusal(self):
        self.sim.control("POST", "faults/strict", {"check": "deviceType",
                                                    "path": "/VorlanFacade/devices", "count": 1})
        self.assertEqual(self.sim.request("GET", "devices", "type=camera", self.headers)[0], 400)
        self.assertEqual(self.sim.request("GET", "devices", "type=camera", self.headers)[0], 200)
        status, _ = self.sim.request("POST", "/_sim/faults/strict", body=b'{"check": "nothing"}')
        self.assertEqual(status, 400)

    # ---- archive ---------------------------------------------------------

    def test_recording_bitmap_matches_fragments(self):
        records = self.get_json("GET", "node-1/records")
        self.assertTrue({"Video", "Audio"} <= {r["Type"] for r in records})
        rec = records[0]["ID"]
        now = datetime.now()
        span = (now - timedelta(days=1), now)
        query = "from=%s&to=%s" % (iso(span[0]), iso(span[1]))
        body = {"PixelWidth": 3000,
                "Sources": [{"ComputerId": "node-1", "SourceId": r["ID"]} for r in records]}
        bitmaps = self.get_json("POST", "node-1/%s/fragments" % rec, query,
                                json.dumps(body, indent=4).encode(),
                                {"Content-Type": "application/json"})
        self.assertEqual([b["SourceId"] for b in bitmaps], [r["ID"] for r in records])
        bits = base64.b64decode(bitmaps[0]["Base64BitMap"])
        self.assertEqual(len(bits), 750)
        fragments = self.get_json("GET", "node-1/%s/fragments" % rec, query)
        self.assertTrue(fragments)
        column_width = (span[1] - span[0]) / 3000
        for fragment in fragments:
            middle = datetime.fromisoformat(fragment["Begin"]) + \
                (datetime.fromisoformat(fragment["End"]) - datetime.fromisoformat(fragment["Begin"])) / 2
            if not span[0] < middle < span[1]:
                continue
            column = int((middle - span[0]) / column_width)
            pair = (bits[(2 * column) // 8] >> ((2 * column) % 8)) & 3
            self.assertNotEqual(pair, 0, fragment)
        days = self.get_json("GET", "node-1/%s/RecordingsOnDays" % rec,
                             "from=%s&to=%s" % (iso(now - timedelta(days=3)), iso(now)))
        self.assertGreaterEqual(len(days), 3)

    def test_replay_pool(self):
        start = datetime.now() - timedelta(hours=1)
        status, raw = self.sim.request("POST", "replay", "time=" + iso(start), self.headers)
        self.assertEqual(status, 200)
        pool = json.loads(raw)
        self.assertEqual(self.sim.request("PUT", "replay/%s/speed" % pool, "speed=0",
                                          self.headers)[0], 200)
        self.assertEqual(self.sim.request("PUT", "replay/%s/time" % pool,
                                          "time=2026-01-01T10%3A00%3A00.000%2B00%3A00",
                                          self.headers)[0], 200)
        moment = datetime.fromisoformat(json.loads(
            self.sim.request("GET", "replay/%s/time" % pool, headers=self.headers)[1]))
        expected = datetime.fromisoformat("2026-01-01T10:00:00+00:00").astimezone().replace(tzinfo=None)
        self.assertEqual(moment, expected)
        self.sim.request("POST", "replay/%s/move/NextFrame" % pool, headers=self.headers)
        moment = datetime.fromisoformat(json.loads(
            self.sim.request("GET", "replay/%s/time" % pool, headers=self.headers)[1]))
        self.assertEqual(moment - expected, timedelta(milliseconds=40))
        self.assertEqual(self.sim.request("DELETE", "replay/" + pool, headers=self.headers)[0], 200)
        self.assertNotEqual(self.sim.request("GET", "replay/%s/time" % pool,
                                             headers=self.headers)[0], 200)

    # ---- media -----------------------------------------------------------

    def open_live(self, source):
        media = MediaSocket(self.sim)
        ident = media.identifier()
        self.assertEqual(len(ident), 36)
        reply = self.get_json("POST", "%s/translation" % ident.rstrip(b"\0").decode(),
                              "source=%s&Q=3&fps=25" % source)
        return media, reply["Stream"]

    def test_chosen_identifier_is_one_segment(self):
        chosen = "../../../../usercommands/uc-1/x/..__"
        self.sim.control("POST", "faults/media", {"socketId": chosen})
        media = MediaSocket(self.sim)
        self.assertEqual(media.identifier(), chosen.encode())
        escaped = chosen.replace("/", "%2F")
        # Unescaped, the identifier's slashes make another path: no stream.
        status, _ = self.sim.request("POST", chosen[12:] + "/translation", "source=cam-1&Q=3&fps=25",
                                     self.headers)
        self.assertEqual(status, 404)
        reply = self.get_json("POST", escaped + "/translation", "source=cam-1&Q=3&fps=25")
        header, payload = media.block()
        self.assertEqual(len(payload), header["DataLen"])
        logged = self.sim.logged("/VorlanFacade/" + chosen + "/translation")
        self.assertEqual([e["rawPath"] for e in logged], ["/VorlanFacade/" + escaped + "/translation"])
        self.get_json("DELETE", "translation/" + reply["Stream"])
        media.close()
        # The next connection gets a UUID again; a padded choice names the
        # connection by what comes before its zero bytes.
        media = MediaSocket(self.sim)
        self.assertNotEqual(media.identifier(), chosen.encode())
        media.close()
        self.sim.control("POST", "faults/media", {"socketId": ".." + "\0" * 34})
        media = MediaSocket(self.sim)
        self.assertEqual(media.identifier(), b".." + b"\0" * 34)
        self.assertEqual(self.sim.control("GET", "media")["connections"][-1]["socket"], "..")
        media.close()
        status, data = self.sim.request("POST", "/_sim/faults/media", body=b'{"socketId": "short"}')
        self.assertEqual(status, 400)

    def test_padded_identifier(self):
        self.sim.control("POST", "faults/media", {"idPadding": 6})
        media = MediaSocket(self.sim)
        ident = media.identifier()
        self.assertEqual(len(ident), 36)
        self.assertTrue(ident.endswith(b"\0" * 6) and b"\0" not in ident[:30])
        reply = self.get_json("POST", "%s/translation" % ident[:30].decode(), "source=cam-1&Q=3&fps=25")
        header, payload = media.block()
        self.assertEqual(len(payload), header["DataLen"])
        self.sim.control("POST", "faults/media", {"idPadding": 0})
        self.get_json("DELETE", "translation/" + reply["Stream"])
        media.close()

    def test_stalled_stream_keeps_its_socket(self):
        self.sim.control("POST", "faults/media", {"stall": True, "source": "cam-1", "after": 3})
        media, stream = self.open_live("cam-1")
        for _ in range(3):
            media.block()
        media.sock.settimeout(1.0)
        with self.assertRaises(socket.timeout):
            media.recv_some()
        self.assertEqual(self.sim.control("GET", "state")["streams"], 1)
        self.get_json("DELETE", "translation/" + stream)
        media.close()

    def test_streams_outlive_their_socket(self):
        self.sim.control("POST", "faults/media", {"streamsOutliveSocket": True})
        media, stream = self.open_live("cam-1")
        media.block()
        media.close()
        time.sleep(0.3)
        self.assertEqual(self.sim.control("GET", "state")["streams"], 1)
        self.get_json("DELETE", "translation/" + stream)
        self.assertEqual(self.sim.control("GET", "state")["streams"], 0)

    def test_split_header_with_keys_once(self):
        self.sim.control("POST", "faults/media", {"splitHeader": True, "source": "mic-1"})
        media, stream = self.open_live("mic-1")
        sizes = []
        receive = media.recv_some

        def counting():
            data = receive()
            sizes.append(len(data))
            return data

        media.recv_some = counting
        headers = [media.block()[0] for _ in range(3)]
        self.assertEqual(headers[0]["SamplesPerSec"], 8000)
        for header in headers[1:]:
            self.assertFalse({"Codec", "SamplesPerSec", "Channels", "BitPerSample"} & set(header), header)
        self.assertGreater(len(sizes), 3)  # blocks come in pieces
        self.get_json("DELETE", "translation/" + stream)
        media.close()

    def test_live_video_decodes_frame_by_frame(self):
        media, stream = self.open_live("cam-1")
        started = time.monotonic()
        blocks = [media.block() for _ in range(30)]
        elapsed = time.monotonic() - started
        self.assertEqual(self.sim.control("GET", "state")["streams"], 1)
        self.get_json("DELETE", "translation/" + stream)
        media.close()
        self.assertGreater(elapsed, 0.9)  # paced at 25 frames a second
        self.assertTrue(blocks[0][0]["KeyFrame"])
        self.assertEqual(blocks[0][0]["Resolution"], {"Width": 352, "Height": 288})
        with tempfile.NamedTemporaryFile(suffix=".h264") as f:
            f.write(b"".join(payload for _, payload in blocks))
            f.flush()
            out = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v",
                                  "-show_entries", "frame=key_frame,pict_type,width,height",
                                  "-of", "json", f.name], capture_output=True, text=True, check=True)
        frames = json.loads(out.stdout)["frames"]
        self.assertEqual(len(frames), 30)  # every block decoded to one picture
        self.assertEqual(frames[0]["key_frame"], 1)
        self.assertNotIn("B", [fr["pict_type"] for fr in frames])
        self.assertEqual({(fr["width"], fr["height"]) for fr in frames}, {(352, 288)})
        for header, payload in blocks:
            types = [payload[i + 3] & 0x1F for i in range(len(payload) - 3)
                     if payload[i:i + 3] == b"\x00\x00\x01"]
            self.assertEqual(types[0], 9)  # one access unit, delimiter first
            self.assertEqual(types.count(9), 1)
            if header["KeyFrame"]:
                self.assertLess(types.index(7), types.index(5))
                self.assertLess(types.index(8), types.index(5))
        time.sleep(0.2)
        self.assertEqual(self.sim.control("GET", "state")["streams"], 0)

    def test_replay_follows_pool_speed_and_steps(self):
        start = datetime.now() - timedelta(minutes=30)  # inside the newest recording
        pool = json.loads(self.sim.request("POST", "replay", "time=" + iso(start), self.headers)[1])
        media = MediaSocket(self.sim)
        ident = media.identifier().decode()
        self.get_json("PUT", "replay/%s/speed" % pool, "speed=400")
        self.get_json("POST", "%s/replay/%s" % (ident, pool),
                      "computer=node-1&source=rec-cam-1&Q=5&fps=25")
        began = time.monotonic()
        headers = [media.block()[0] for _ in range(40)]
        self.assertLess(time.monotonic() - began, 1.2)  # 100 frames a second at 400 %, not 25
        self.assertTrue(headers[0]["KeyFrame"])
        times = [datetime.fromisoformat(h["Time"]) for h in headers]
        self.assertLess(abs((times[0] - start).total_seconds()), 1.0)
        self.assertAlmostEqual((times[-1] - times[0]).total_seconds(), 39 * 0.04, delta=0.4)
        self.get_json("PUT", "replay/%s/speed" % pool, "speed=0")
        time.sleep(0.3)
        media.sock.settimeout(0.5)
        last = headers[-1]
        with self.assertRaises(socket.timeout):
            while True:  # drains what was under way, then nothing comes
                last = media.block()[0]
        self.assertEqual(media.buffer, b"")
        media.sock.settimeout(10)
        self.get_json("POST", "replay/%s/move/NextFrame" % pool)
        header, _ = media.block()
        self.assertEqual(header["Frame"], last["Frame"] + 1)  # a step goes on from the current frame
        self.get_json("DELETE", "replay/%s/%s" % (pool, self.sim.control("GET", "state")["streamList"][0]["id"]))
        media.close()
        self.get_json("DELETE", "replay/" + pool)

    def test_microphone_sends_pcm(self):
        media, stream = self.open_live("mic-1")
        header, payload = media.block()
        media.close()
        self.assertEqual((header["BitPerSample"], header["Channels"], header["SamplesPerSec"]),
                         (16, 1, 8000))
        self.assertEqual(len(payload) % 2, 0)
        self.assertTrue(any(payload))

    def test_malformed_blocks(self):
        for kind in ("negative", "zero", "huge", "badjson", "notobject", "truncated"):
            with self.subTest(kind=kind):
                self.sim.control("POST", "faults/media", {"malformed": kind, "source": "cam-3"})
                media, _ = self.open_live("cam-3")
                length = struct.unpack("<i", media.read(4))[0]
                if kind == "negative":
                    self.assertLess(length, 0)
                elif kind == "zero":
                    self.assertEqual(length, 0)
                elif kind == "huge":
                    self.assertGreater(length, 1 << 30)
                else:
                    text = media.read(length)
                    if kind == "badjson":
                        self.assertRaises(ValueError, json.loads, text)
                    elif kind == "notobject":
                        self.assertNotIsInstance(json.loads(text), dict)
                    else:
                        announced = json.loads(text)["DataLen"]
                        with self.assertRaises(EOFError):
                            media.read(announced)
                media.close()

    def test_identifier_split_and_socket_close(self):
        self.sim.control("POST", "faults/media", {"splitId": True, "splitAt": 10})
        media = MediaSocket(self.sim)
        self.assertEqual(len(media.identifier()), 10)
        media.close()
        self.sim.control("POST", "faults/media", {"splitId": False})
        media, stream = self.open_live("cam-1")
        media.block()
        closed = self.sim.control("POST", "media/close", {"stream": stream})["closed"]
        self.assertEqual(len(closed), 1)
        with self.assertRaises(EOFError):
            while True:
                media.recv_some()
        media.close()

    def test_path_faults(self):
        cases = [({"status": 500}, 500, None),
                 ({"error": "broken"}, 200, {"error": "broken"}),
                 ({"status": 200, "body": "<html>"}, 200, "<html>"),
                 ({"status": 200, "bodyBase64": base64.b64encode(b'["\xff\xfe"]').decode()}, 200, b'["\xff\xfe"]')]
        for rule, status, content in cases:
            with self.subTest(rule=rule):
                self.sim.control("POST", "faults/path", dict(rule, path="/VorlanFacade/devices"))
                got, data = self.sim.request("GET", "devices", headers=self.headers)
                self.assertEqual(got, status)
                if isinstance(content, dict):
                    self.assertEqual(json.loads(data), content)
                elif isinstance(content, bytes):
                    self.assertEqual(data, content)
                elif content:
                    self.assertEqual(data.decode(), content)
                self.sim.control("DELETE", "faults/path")
        self.sim.control("POST", "faults/path", {"path": "/VorlanFacade/devices", "reset": True})
        with self.assertRaises(http.client.RemoteDisconnected):
            self.sim.request("GET", "devices", headers=self.headers)
        self.sim.control("POST", "faults/path", {"path": "/VorlanFacade/usercommands", "hang": True})
        with self.assertRaises(socket.timeout):
            self.sim.request("GET", "usercommands", headers=self.headers, timeout=0.5)

    def slow_reply(self, rule):
        """Content-Length, the first piece, the whole body, when the first piece came and when
        the last, of the commands asked for under the rule."""
        self.sim.control("POST", "faults/path", dict(rule, path="/VorlanFacade/usercommands"))
        conn = http.client.HTTPConnection("127.0.0.1", self.sim.http_port, timeout=10)
        try:
            started = time.monotonic()
            conn.request("GET", "/VorlanFacade/usercommands", headers=self.headers)
            reply = conn.getresponse()
            first = reply.read1(65536)
            first_at = time.monotonic() - started
            whole = first + reply.read()
            return reply.getheader("Content-Length"), first, whole, first_at, time.monotonic() - started
        finally:
            conn.close()
            self.sim.control("DELETE", "faults/path")

    def test_slow_replies(self):
        # A byte every 150 ms, or 24000 bytes at 40000 bytes a second: the
        # length announced, the body in pieces over the time it needs.
        cases = [({"body": "0123456789", "dripMs": 150}, 1.2),
                 ({"body": "x" * 24000, "bytesPerSecond": 40000}, 0.4)]
        for rule, at_least in cases:
            with self.subTest(rule=list(rule)[1]):
                length, first, whole, first_at, last_at = self.slow_reply(rule)
                self.assertEqual(length, str(len(rule["body"])))
                self.assertLess(len(first), len(rule["body"]))
                self.assertEqual(whole.decode(), rule["body"])
                self.assertGreater(last_at, first_at + at_least)
        # Without a canned answer the normal one comes slowly.
        for rule in ({"dripMs": 10}, {"bytesPerSecond": 1000}):
            with self.subTest(normal=rule):
                self.sim.control("POST", "faults/path", dict(rule, path="/VorlanFacade/session/KeepAlive"))
                listed = self.sim.control("GET", "faults")["paths"][0]
                self.assertEqual(listed[list(rule)[0]], list(rule.values())[0])
                status, data = self.sim.request("PUT", "session/KeepAlive", headers=self.headers)
                self.assertEqual((status, json.loads(data)), (200, {"ID": self.headers["VorlanSession"]}))
                self.sim.control("DELETE", "faults/path")

    def test_path_fault_on_one_kind_of_body(self):
        # A searching journal query fails; a plain one on the same path does not.
        self.sim.control("POST", "faults/path", {"path": "/VorlanFacade/[^/]+/journal", "regex": True,
                                                 "bodyContains": "SearchString", "status": 500,
                                                 "error": "search is down"})
        try:
            plain = {"Direction": "1", "EventSubjectTypes": None, "SortColumn": "0", "Types": None}
            self.assertEqual(len(self.journal(0, plain)["Results"]), 50)
            now = datetime.now()
            query = "from=%s&limit=50&offset=0&orderby=Date&to=%s" % (iso(now - timedelta(days=2)), iso(now))
            status, data = self.sim.request("POST", "node-1/journal", query,
                                            dict(self.headers, **{"Content-Type": "application/json"}),
                                            json.dumps(dict(plain, SearchString="door")).encode())
            self.assertEqual((status, json.loads(data)), (500, {"error": "search is down"}))
            rules = self.sim.control("GET", "faults")["paths"]
            self.assertEqual(rules[0]["bodyContains"], "SearchString")
        finally:
            self.sim.control("DELETE", "faults/path")


class InventoryCategoriesTest(unittest.TestCase):
    def test_inventory_categories_follow_the_built_in_ones(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "inventory.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump({"users": [{"user": USER, "password": PASSWORD}],
                           "computers": [{"id": "node-1", "name": "Recorder"}],
                           "categories": [{"ID": "x" * 3000, "Name": "Long"}]}, f)
            sim = Simulator("--journal-interval", "0", "--inventory", path)
            try:
                status, session = sim.open_session()
                self.assertEqual(status, 200)
                status, data = sim.request("GET", "journalcategory",
                                           headers={"VorlanSession": session["ID"]})
                self.assertEqual(status, 200)
                categories = json.loads(data)
                self.assertEqual(categories[-1], {"ID": "x" * 3000, "Name": "Long"})
                self.assertIn({"ID": "5", "Name": "Warning"}, categories)
            finally:
                sim.stop()


class LifetimeTest(unittest.TestCase):
    def test_ends_when_stdin_closes(self):
        self.ends_when_stdin_closes(Simulator("--journal-interval", "0"))

    def test_ends_while_its_clips_are_made(self):
        # A cache of its own: ffmpeg is still making the clips when stdin closes.
        with tempfile.TemporaryDirectory() as cache:
            self.ends_when_stdin_closes(Simulator("--journal-interval", "0", "--cache-dir", cache))
            self.assertEqual([n for n in os.listdir(cache) if n.startswith(".clip-")], [])

    def ends_when_stdin_closes(self, sim):
        try:
            sim.proc.stdin.close()
            self.assertEqual(sim.proc.wait(5), 0)
        finally:
            if sim.proc.poll() is None:
                sim.proc.kill()
            sim.proc.wait()
            sim.proc.stdout.close()
            sim.dir.cleanup()


if __name__ == "__main__":
    unittest.main(verbosity=2)
