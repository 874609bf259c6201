"""Devices of the simulated server, loaded from a JSON file."""

import json
import os

DEFAULT_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "default_inventory.json")

KIND_WORDS = ("camera", "microphone", "user_command", "computer")


class Inventory:
    def __init__(self, path=None):
        with open(path or DEFAULT_FILE, encoding="utf-8") as f:
            data = json.load(f)
        if not isinstance(data, dict):
            raise ValueError("inventory file must hold a JSON object")
        self.users = {u["user"]: u["password"] for u in data.get("users", [])}
        self.computers = list(data.get("computers", []))
        self.cameras = [self._camera(c) for c in data.get("cameras", [])]
        self.microphones = [self._microphone(m) for m in data.get("microphones", [])]
        self.user_commands = list(data.get("userCommands", []))
        # Journal categories listed after the built-in ones.
        self.categories = [{"ID": str(c["ID"]), "Name": str(c.get("Name", c["ID"]))}
                           for c in data.get("categories", [])]
        self.by_id = {}
        for kind, items in (("computer", self.computers), ("camera", self.cameras),
                            ("microphone", self.microphones),
                            ("user_command", self.user_commands)):
            for item in items:
                item["kind"] = kind
                self.by_id[item["id"]] = item

    @staticmethod
    def _camera(c):
        c = dict(c)
        c.setdefault("ptz", False)
        c.setdefault("presets", [])
        c.setdefault("traces", [])
        c.setdefault("width", 352)
        c.setdefault("height", 288)
        c.setdefault("fps", 25)
        return c

    @staticmethod
    def _microphone(m):
        m = dict(m)
        m.setdefault("samplesPerSec", 8000)
        m.setdefault("channels", 1)
        m.setdefault("bitPerSample", 16)
        m.setdefault("toneHz", 440)
        return m

    def sources(self):
        """Everything that can stream or be recorded: cameras and microphones."""
        return self.cameras + self.microphones

    def entry(self, item):
        kind = item["kind"]
        computer = item["id"] if kind == "computer" else item.get("computer", "")
        out = {"ID": item["id"], "Computer": computer, "Name": item.get("name", item["id"]),
               "Type": kind}
        if kind == "camera":
            out["IsPtz"] = bool(item.get("ptz"))
            out["Presets"] = item.get("presets", [])
            out["Traces"] = item.get("traces", [])
        return out

    def devices(self, words):
        """Device list for the kind words; no words gives every kind."""
        groups = {"camera": self.cameras, "microphone": self.microphones,
                  "user_command": self.user_commands, "computer": self.computers}
        wanted = [w for w in KIND_WORDS if not words or w in words]
        return [self.entry(item) for w in wanted for item in groups[w]]
