"""Faults that tests switch on at run time through the control endpoint."""

import base64
import re


class PathRule:
    """A canned answer for requests on one path (and optionally one method)."""

    def __init__(self, conf):
        self.path = conf.get("path", "")
        self.prefix = bool(conf.get("prefix", False))
        self.regex = re.compile(self.path) if conf.get("regex") else None
        self.method = (conf.get("method") or "").upper()
        self.status = int(conf.get("status", 200))
        self.error = conf.get("error")
        self.body = conf.get("body")
        # Bytes as they are, for a body that is not even UTF-8 text.
        self.body_base64 = conf.get("bodyBase64")
        self.body_bytes = base64.b64decode(self.body_base64) if self.body_base64 is not None else None
        self.json = conf.get("json")
        self.hang = bool(conf.get("hang", False))
        self.reset = bool(conf.get("reset", False))
        self.delay_ms = int(conf.get("delayMs", 0))
        # The answer (canned or the normal one) goes out one byte every
        # dripMs milliseconds, so that it never stalls for long yet never ends.
        self.drip_ms = int(conf.get("dripMs", 0))
        # The answer goes out at this steady rate, in small pieces: a large
        # body over a slow link.
        self.bytes_per_second = int(conf.get("bytesPerSecond", 0))
        self.count = int(conf.get("count", -1))
        # Only requests whose body holds this text, e.g. one kind of query
        # among others on the same path.
        self.body_contains = conf.get("bodyContains") or ""

    def matches(self, method, path, body=""):
        if self.count == 0:
            return False
        if self.method and self.method != method:
            return False
        if self.body_contains and self.body_contains not in body:
            return False
        if self.regex:
            return self.regex.fullmatch(path) is not None
        return path.startswith(self.path) if self.prefix else path == self.path

    def describe(self):
        return {"path": self.path, "prefix": self.prefix, "regex": bool(self.regex), "method": self.method,
                "status": self.status, "error": self.error, "body": self.body, "bodyBase64": self.body_base64,
                "json": self.json, "hang": self.hang, "reset": self.reset, "delayMs": self.delay_ms,
                "dripMs": self.drip_ms, "bytesPerSecond": self.bytes_per_second, "count": self.count, "bodyContains": self.body_contains}


class Faults:
    def __init__(self):
        self.reset()

    def reset(self):
        # Session opening: "none", "refuse" (status), "delay" (delayMs), "hang", "badjson",
        # "id" (a session with the id "id", whatever it holds).
        self.session = {"mode": "none", "status": 503, "delayMs": 0, "count": -1, "id": ""}
        # Keep-alive: "none", "hang", "status", "norenew" (200 without renewing).
        self.keepalive = {"mode": "none", "status": 500}
        self.paths = []
        # Media: identifier split across writes and malformed blocks to send.
        self.split_id = False
        self.split_at = 10
        self.id_suffix = ""
        self.id_padding = 0
        # Identifiers (36 bytes each) that the next media connections get, in turn.
        self.socket_ids = []
        self.streams_outlive_socket = False
        self.malformed = []
        # Streams to stall (no more blocks, socket kept open) and streams whose
        # blocks come in pieces with the format keys in the first block only:
        # [{"source", "stream", "after"}], each taken by one stream.
        self.stall = []
        self.split_header = []
        # Checks of the strict server that refuse the next matching requests
        # although they keep the rule: [{"check", "path", "count"}].
        self.strict = []

    def take(self, conf_key, conf):
        """Counts one use of a fault with a "count"; -1 never runs out."""
        if conf.get("count", -1) > 0:
            conf["count"] -= 1
            if conf["count"] == 0 and conf_key:
                conf["mode"] = "none"

    def take_strict(self, check, path):
        """True when a test asked for this check to refuse the request on that path."""
        for rule in self.strict:
            if rule["check"] == check and rule["path"] in (None, path):
                rule["count"] -= 1
                if rule["count"] == 0:
                    self.strict.remove(rule)
                return True
        return False

    def path_rule(self, method, path, body=""):
        for rule in self.paths:
            if rule.matches(method, path, body):
                if rule.count > 0:
                    rule.count -= 1
                return rule
        return None

    def describe(self):
        return {"session": self.session, "keepalive": self.keepalive,
                "paths": [r.describe() for r in self.paths],
                "media": {"splitId": self.split_id, "splitAt": self.split_at,
                          "idSuffix": self.id_suffix, "idPadding": self.id_padding,
                          "socketIds": list(self.socket_ids),
                          "streamsOutliveSocket": self.streams_outlive_socket,
                          "stall": list(self.stall), "splitHeader": list(self.split_header),
                          "malformed": list(self.malformed)},
                "strict": list(self.strict)}
