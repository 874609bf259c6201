"""Request plumbing shared by the simulator's handlers."""

import json
import re
import time
from urllib.parse import unquote_plus

from aiohttp import web


def _split_items(text, decode):
    items = []
    for part in (text or "").split("&"):
        if part:
            key, _, value = part.partition("=")
            items.append(decode(key, value))
    return items


class BadQuery(ValueError):
    """A query that a web server refuses to decode."""


_BROKEN_ESCAPE = re.compile(r"%(?![0-9A-Fa-f]{2})")


def _form_decode(text):
    """Decodes as a web server does: "+" is a blank, %XX a byte, the bytes UTF-8."""
    if _BROKEN_ESCAPE.search(text):
        raise BadQuery("broken percent escape in %r" % text)
    try:
        return unquote_plus(text, errors="strict")
    except UnicodeDecodeError:
        raise BadQuery("query text is not UTF-8: %r" % text)


def parse_query(raw):
    """Query items in order, decoded strictly; BadQuery for a broken one."""
    return _split_items(raw, lambda k, v: (_form_decode(k), _form_decode(v)))


def parse_form(body):
    """Items of a form body, decoded as a query is; a broken item is kept as written."""
    def decode(key, value):
        try:
            return _form_decode(key), _form_decode(value)
        except BadQuery:
            return key, value
    return _split_items(body, decode)


def json_reply(data, status=200):
    return web.Response(status=status, text=json.dumps(data),
                        content_type="application/json")


def error_reply(status, text):
    return json_reply({"error": text}, status)


def iso_time(epoch):
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(epoch))


class RequestLog:
    """Every request as one JSON line, flushed at once so tests can read it."""

    def __init__(self, path):
        self._file = open(path, "a", encoding="utf-8") if path else None
        self.entries = []
        self.limit = 10000

    def add(self, entry):
        self.entries.append(entry)
        if len(self.entries) > self.limit:
            del self.entries[: len(self.entries) - self.limit]
        if self._file:
            self._file.write(json.dumps(entry) + "\n")
            self._file.flush()

    def clear(self):
        """Forgets every logged request, in memory and in the file."""
        self.entries.clear()
        if self._file:
            self._file.truncate(0)  # opened for appending, so writing goes on at the start

    def close(self):
        if self._file:
            self._file.close()
            self._file = None


class Extra:
    """A part of the simulator that adds routes, control endpoints and state."""

    def controls(self):
        return {}

    def state(self):
        return {}

    def configure(self, conf):
        pass

    def background(self):
        return []
