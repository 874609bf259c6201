#!/usr/bin/python3
"""Simulator of a media server for the client's tests and demos.

Listens on 127.0.0.1 (HTTP facade and media TCP port) and prints one JSON line
with both ports once it is listening. See README.md.
"""

import argparse
import asyncio
import json
import os
import signal
import ssl
import sys

from aiohttp import web

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from server import Simulator  # noqa: E402


def parse_args(argv):
    p = argparse.ArgumentParser(description="Media-server simulator")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on")
    p.add_argument("--http-port", type=int, default=0, help="HTTP port, 0 for any free one")
    p.add_argument("--media-port", type=int, default=0, help="media TCP port, 0 for any free one")
    p.add_argument("--log", default="", help="request log file (JSON lines)")
    p.add_argument("--inventory", default="", help="inventory JSON file (default: built-in)")
    p.add_argument("--session-timeout", type=float, default=10.0,
                   help="seconds after which a session that is not renewed expires")
    p.add_argument("--cache-dir", default="", help="where the generated video clips are cached")
    p.add_argument("--journal-interval", type=float, default=5.0,
                   help="seconds between generated journal events (0: none)")
    p.add_argument("--seed", type=int, default=1, help="seed of generated data")
    p.add_argument("--clip-seconds", type=int, default=4, help="length of the video loop")
    p.add_argument("--tls-cert", default="", help="serve HTTPS with this certificate (PEM)")
    p.add_argument("--tls-key", default="", help="private key of --tls-cert (PEM)")
    p.add_argument("--exit-with-stdin", action="store_true",
                   help="end when stdin closes, so a crashed test leaves no simulator behind")
    return p.parse_args(argv)


def load_extras(sim):
    """Journal, archive and media parts, each optional so a broken one is visible."""
    for name in ("journal", "archive", "media"):
        module = __import__(name)
        module.install(sim)


def tls_context(options):
    if not options.tls_cert:
        return None
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(options.tls_cert, options.tls_key or None)
    return context


def watch_stdin(loop, stop):
    def readable():
        try:
            data = os.read(0, 4096)
        except OSError:
            data = b""
        if not data:
            loop.remove_reader(0)
            stop.set()

    loop.add_reader(0, readable)


async def run(options):
    sim = Simulator(options)
    load_extras(sim)
    app = web.Application(client_max_size=16 * 1024 * 1024)
    app.router.add_route("*", "/{tail:.*}", sim.handle)
    runner = web.AppRunner(app, access_log=None, handle_signals=False)
    await runner.setup()
    # Replies held by a fault must not hold up the end of the process.
    site = web.TCPSite(runner, options.host, options.http_port, reuse_address=True,
                       shutdown_timeout=1.0, ssl_context=tls_context(options))
    await site.start()
    options.bound_http_port = site._server.sockets[0].getsockname()[1]
    await sim.media.start(options.host, options.media_port)
    print(json.dumps({"httpPort": options.bound_http_port, "mediaPort": sim.media.port,
                      "pid": os.getpid()}), flush=True)
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    if options.exit_with_stdin:
        watch_stdin(loop, stop)
    sweeper = asyncio.create_task(sim.sweep_loop())
    tasks = [asyncio.create_task(t) for t in sim.background()]
    await stop.wait()
    for task in [sweeper] + tasks:
        task.cancel()
    await sim.media.stop()
    await runner.cleanup()
    sim.log.close()


def main(argv=None):
    options = parse_args(sys.argv[1:] if argv is None else argv)
    options.bound_http_port = 0
    try:
        asyncio.run(run(options))
    except (OSError, ssl.SSLError) as e:
        print("mediaserver-sim: " + str(e), file=sys.stderr)
        return 1
    except (ValueError, KeyError, TypeError) as e:
        print("mediaserver-sim: unusable inventory: %r" % (e,), file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main())
