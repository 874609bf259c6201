"""Event journal: categories, a generated history and new events over time."""

import asyncio
import bisect
import random
import time
from datetime import datetime

from simcore import Extra, error_reply, json_reply

CATEGORIES = [
    {"ID": "1", "Name": "Information"},
    {"ID": "2", "Name": "Motion detected"},
    {"ID": "3", "Name": "Device state"},
    {"ID": "5", "Name": "Warning"},
    {"ID": "10", "Name": "Alarm"},
]
# Category meant for warning notifications (the client lists such ids in its settings).
WARNING_CATEGORY = "5"
TEXTS = {
    "1": ["Operator logged in", "Configuration saved", "Archive check finished"],
    "2": ["Motion in zone 1", "Motion in zone 2", "Object left behind"],
    "3": ["Camera connected", "Camera signal restored", "Microphone connected"],
    "5": ["Camera signal lost", "Disk almost full", "Recording interrupted"],
    "10": ["Door forced open", "Tamper alarm", "Line crossed"],
}
HISTORY_DAYS = 7
HISTORY_STEP = 15 * 60
# What every journal query carries; a strict server refuses one without them.
REQUIRED_QUERY = ("limit", "offset", "orderby")
REQUIRED_BODY = ("Direction", "EventSubjectTypes", "SortColumn", "Types")


def format_time(epoch):
    """Local date and time with milliseconds and no zone, as the client writes it."""
    whole = int(epoch)
    millis = int(round((epoch - whole) * 1000))
    if millis == 1000:
        whole, millis = whole + 1, 0
    return time.strftime("%Y-%m-%dT%H:%M:%S", time.localtime(whole)) + ".%03d" % millis


def parse_time(text):
    """Epoch seconds of an ISO 8601 text; a time without zone is local. None when unreadable."""
    try:
        value = datetime.fromisoformat(text.strip())
    except (ValueError, AttributeError):
        return None
    return value.timestamp()


class Journal(Extra):
    def __init__(self, sim):
        self.sim = sim
        self.interval = sim.options.journal_interval
        self.random = random.Random(sim.options.seed)
        self.events = []  # (epoch, record), kept in time order
        # The same per computer: a server of many computers is polled for
        # each of them every few seconds.
        self.by_computer = {}
        self.subjects = {}
        for device in sim.inventory.sources():
            self.subjects.setdefault(device.get("computer"), []).append(device)
        self._make_history()
        sim.route("GET", r"journalcategory", self.h_categories)
        sim.route("POST", r"(?P<computer>[^/]+)/journal", self.h_journal)

    def _make_history(self):
        now = time.time()
        start = now - HISTORY_DAYS * 86400
        for computer in self.sim.inventory.computers:
            t = start + self.random.uniform(0, HISTORY_STEP)
            while t < now - 60:
                self.add(computer["id"], self.random.choice(CATEGORIES)["ID"], t)
                t += self.random.uniform(HISTORY_STEP / 2, HISTORY_STEP * 1.5)

    def add(self, computer_id, category, epoch=None, text=None, subject_id=None):
        computer = self.sim.inventory.by_id.get(computer_id, {"id": computer_id})
        subjects = self.subjects.get(computer_id) or [computer]
        subject = self.sim.inventory.by_id.get(subject_id) if subject_id else None
        subject = subject or self.random.choice(subjects)
        epoch = time.time() if epoch is None else epoch
        epoch = round(epoch, 3)
        kind = subject.get("kind", "computer")
        record = {
            "CategoryID": category,
            "Computer": computer.get("name", computer_id),
            "ComputerID": computer_id,
            "Subject": subject.get("name", subject["id"]),
            "SubjectID": subject["id"],
            "SubjectType": kind,
            "SubjectTypeID": {"camera": "1", "microphone": "2", "computer": "8"}.get(kind, "0"),
            "Text": text or self.random.choice(TEXTS.get(category, ["Event"])),
            "Time": format_time(epoch),
        }
        bisect.insort(self.events, (epoch, record), key=lambda e: e[0])
        bisect.insort(self.by_computer.setdefault(computer_id, []), (epoch, record), key=lambda e: e[0])
        return record

    async def h_categories(self, call):
        # The inventory's own categories only listed: generated events keep
        # to the built-in ones.
        return json_reply(CATEGORIES + self.sim.inventory.categories)

    async def h_journal(self, call):
        computer = call.match.group("computer")
        device = self.sim.inventory.by_id.get(computer)
        if not device or device["kind"] != "computer":
            return error_reply(404, "no such computer")
        refusal = self.sim.json_body_refusal(call, REQUIRED_QUERY,
                                             lambda b: [k for k in REQUIRED_BODY if k not in b])
        if refusal is not None:
            return refusal
        body = call.json
        start = end = None
        for name in ("from", "to"):
            if name in call.query:
                value = parse_time(call.query[name])
                if value is None:
                    return error_reply(400, "unreadable time in \"%s\"" % name)
                if name == "from":
                    start = value
                else:
                    end = value
        try:
            offset = max(0, int(call.query.get("offset", "0")))
            limit = max(0, int(call.query.get("limit", "50")))
        except ValueError:
            return error_reply(400, "offset and limit must be numbers")
        categories = body.get("Categories")
        wanted = {str(c) for c in categories} if isinstance(categories, list) and categories else None
        search = str(body.get("SearchString") or "").lower()
        events = self.by_computer.get(computer, [])
        first = 0 if start is None else bisect.bisect_left(events, start - 0.0005, key=lambda e: e[0])
        last = len(events) if end is None else bisect.bisect_right(events, end + 0.0005, key=lambda e: e[0])
        found = [record for epoch, record in events[first:last]
                 if (wanted is None or record["CategoryID"] in wanted)
                 and (not search or search in record["Text"].lower()
                      or search in record["Subject"].lower())]
        if str(body.get("Direction", "1")) == "1":
            found.reverse()  # newest first
        page = found[offset:offset + limit]
        return json_reply({"Results": page, "Total": len(found), "Offset": offset, "Limit": limit})

    async def generate(self):
        while True:
            if self.interval <= 0:
                await asyncio.sleep(0.5)
                continue
            await asyncio.sleep(self.interval)
            computers = self.sim.inventory.computers
            if not computers:
                continue
            computer = self.random.choice(computers)["id"]
            # Every third new event is a warning, so notifications show up soon.
            category = WARNING_CATEGORY if self.random.random() < 0.34 else \
                self.random.choice(CATEGORIES)["ID"]
            self.add(computer, category)

    def background(self):
        return [self.generate()]

    def controls(self):
        return {("POST", "journal/event"): self.c_event,
                ("GET", "journal"): lambda s, r: {"categories": CATEGORIES,
                                                  "warningCategory": WARNING_CATEGORY,
                                                  "events": len(self.events)}}

    def c_event(self, conf, request):
        computer = conf.get("computer") or self.sim.inventory.computers[0]["id"]
        epoch = parse_time(conf["time"]) if conf.get("time") else None
        return self.add(computer, str(conf.get("category", WARNING_CATEGORY)), epoch,
                        conf.get("text"), conf.get("subject"))

    def configure(self, conf):
        if "journalInterval" in conf:
            self.interval = float(conf["journalInterval"])

    def state(self):
        return {"journalEvents": len(self.events)}


def install(sim):
    sim.extras.append(Journal(sim))
