#!/usr/bin/env python3
"""Writes the settings file of the demo: the simulator's server registered and
opened at start, a 2x2 live grid with its four cameras, and snapshots kept in
the demo folder.

    demo-settings.py <settings file> <simulator http port> <snapshot folder>
"""
import json
import sys
from xml.sax.saxutils import escape

SERVER_UUID = "{0d3b8f5e-6c1a-4f3e-9a2b-7d4c5e6f7a80}"


def param(key, kind, value, ignore_realm=True):
    if kind == "bytearray":
        value = value.encode("utf-8").hex()
    return ("<param><key>%s</key><title/><description/><default/><value>%s</value>"
            "<type>%s</type><ignoreRealm>%s</ignoreRealm></param>"
            % (escape(key), escape(str(value)), kind, "true" if ignore_realm else "false"))


def main():
    path, port, snapshots = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    record = {"uuid": SERVER_UUID, "title": "Simulator", "address": "http://127.0.0.1", "port": port,
              "user": "admin", "pw": "admin-pass", "url": "pelvorn", "client": "pelvorn"}
    cameras = [("cam-1", "Entrance", "node-1", False), ("cam-2", "Parking", "node-1", True),
               ("cam-3", "Warehouse", "node-2", False), ("cam-4", "Loading dock", "node-2", True)]
    tiles = [{"id": i, "uuid": SERVER_UUID, "name": n, "computer": c, "isPtz": p} for i, n, c, p in cameras]
    params = [
        param("Common.Servers.Data", "bytearray", json.dumps([record], indent=4)),
        param("Common.Servers.Active", "bytearray", json.dumps([SERVER_UUID], indent=4)),
        param("Video.Snapshot.Path", "string", snapshots),
        param("Video.Snapshot.Format", "string", "png"),
        param("Common.Application.Size.Width", "numeric", 1400),
        param("Common.Application.Size.Height", "numeric", 860),
        param("Video.Quor.Live.Layout", "numeric", 2, ignore_realm=False),
        param("Video.Quor.Live.Tiles", "string", json.dumps(tiles + [None] * 12), ignore_realm=False),
    ]
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<config><realm title="default_realm">\n')
        f.write("\n".join(params))
        f.write("\n</realm></config>\n")


if __name__ == "__main__":
    main()
