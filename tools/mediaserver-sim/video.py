"""H.264 clips made once by ffmpeg and cut into access units."""

import asyncio
import math
import os
import struct
import tempfile

FFMPEG = "/usr/bin/ffmpeg"
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
CLIP_VERSION = 1


def default_cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "mediaserver-sim")


def _start_codes(data):
    """Offsets of every NAL unit's first byte and the length of its start code."""
    out = []
    i = data.find(b"\x00\x00\x01")
    while i >= 0:
        long_code = i > 0 and data[i - 1] == 0
        out.append((i + 3, 4 if long_code else 3))
        i = data.find(b"\x00\x00\x01", i + 3)
    return out


def split_access_units(data):
    """Annex B stream -> [(bytes, is_key)], cut before each access unit delimiter."""
    units = []
    current = None
    for pos, code_len in _start_codes(data):
        nal_type = data[pos] & 0x1F if pos < len(data) else 0
        begin = pos - code_len
        if nal_type == 9:  # access unit delimiter
            if current is not None:
                units.append(current)
            current = [begin, False]
        if current is not None and nal_type == 5:
            current[1] = True
        if current is not None:
            current.append(begin)
    if current is not None:
        units.append(current)
    out = []
    for n, unit in enumerate(units):
        end = units[n + 1][0] if n + 1 < len(units) else len(data)
        out.append((data[unit[0]:end], unit[1]))
    return out


class ClipCache:
    def __init__(self, cache_dir, seconds):
        self.dir = cache_dir or default_cache_dir()
        self.seconds = max(1, int(seconds))
        self._clips = {}
        self._making = set()
        self._stopping = False

    async def stop(self):
        """Ends every clip still being made. Clip tasks are never cancelled: a
        cancelled subprocess start can leave the event loop waiting for good."""
        self._stopping = True
        for proc in list(self._making):
            proc.kill()
        await asyncio.gather(*self._clips.values(), return_exceptions=True)

    def path(self, width, height, fps):
        name = "clip-v%d-%dx%d-%dfps-%ds.h264" % (CLIP_VERSION, width, height, fps, self.seconds)
        return os.path.join(self.dir, name)

    async def get(self, width, height, fps):
        """The access units of the clip, made on first use; concurrent callers share it."""
        key = (width, height, fps)
        if key not in self._clips:
            self._clips[key] = asyncio.ensure_future(self._load(width, height, fps))
        return await asyncio.shield(self._clips[key])

    async def _load(self, width, height, fps):
        path = self.path(width, height, fps)
        if not os.path.exists(path):
            await self._make(path, width, height, fps)
        with open(path, "rb") as f:
            units = split_access_units(f.read())
        if not units or not units[0][1]:
            raise RuntimeError("clip %s does not start with a key frame" % path)
        return units

    async def _make(self, path, width, height, fps):
        os.makedirs(self.dir, exist_ok=True)
        # Several simulators may share the cache: write aside, then rename.
        fd, tmp = tempfile.mkstemp(prefix=".clip-", suffix=".h264", dir=self.dir)
        os.close(fd)
        # testsrc2 with the running time drawn on it; without the font, testsrc,
        # which draws a running counter of its own.
        pattern = "testsrc2" if os.path.exists(FONT) else "testsrc"
        source = "%s=size=%dx%d:rate=%d:duration=%d" % (pattern, width, height, fps, self.seconds)
        args = [FFMPEG, "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source]
        if pattern == "testsrc2":
            size = max(10, height // 10)
            args += ["-vf", "drawtext=fontfile=%s:text='%%{pts\\:hms}':x=8:y=8:fontsize=%d:"
                            "fontcolor=white:box=1:boxcolor=black@0.6" % (FONT, size)]
        args += ["-c:v", "libx264", "-preset", "veryfast", "-profile:v", "main", "-bf", "0",
                 "-g", str(fps), "-keyint_min", str(fps), "-sc_threshold", "0",
                 "-pix_fmt", "yuv420p", "-x264-params", "repeat-headers=1:aud=1",
                 "-f", "h264", tmp]
        proc = await asyncio.create_subprocess_exec(*args, stdout=asyncio.subprocess.DEVNULL,
                                                    stderr=asyncio.subprocess.PIPE)
        self._making.add(proc)
        if self._stopping:
            proc.kill()
        try:
            _, err = await proc.communicate()
        finally:
            self._making.discard(proc)
        if proc.returncode != 0:
            os.unlink(tmp)
            raise RuntimeError("ffmpeg failed: " + err.decode("utf-8", "replace"))
        os.replace(tmp, path)


def pcm_tone(samples_per_sec, channels, bits, tone_hz, first_sample, count):
    """Interleaved little-endian signed PCM of a sine tone, continuing at first_sample."""
    amplitude = 0.3 * ((1 << (bits - 1)) - 1)
    fmt = {8: "b", 16: "h", 32: "i"}.get(bits, "h")
    values = []
    for n in range(first_sample, first_sample + count):
        v = int(amplitude * math.sin(2 * math.pi * tone_hz * n / samples_per_sec))
        values.extend([v] * channels)
    return struct.pack("<%d%s" % (len(values), fmt), *values)
