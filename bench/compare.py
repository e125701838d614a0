#!/usr/bin/env python3
"""The benchmark run behind `make bench`: the microbenchmarks, then whole processes side by side.

selfdoc-view against less on the same text (start to first page and exit; go to the end; a
case-insensitive search without a match; holding Down to the end) and the viewer's search against
grep -ci, on the two benchmark documents (16,382 lines of 80 and of 1,000 characters); then the
largest document of the old form (16,382 lines of 65,534 characters, about 1.07 GB, made in the
work folder and removed after): start against less, End and a search without a match as a rate
over its data; then a document as large of 80-character lines (13,254,251 of them, in the
extended form, made and removed likewise): start, End and a search against less, the viewer's
anonymous memory after Home, End, a search through it all and 1,000 PgUp from the end, and the
packer, info and extract on it. Each process runs on a pseudo-terminal of 80 x 25; its CPU time (user + system, from
wait4) and its peak memory (VmHWM, read while it waits for its last key) are taken, the best of
several runs. Then the packer against iconv -f UTF-8 -t CP437 on the same texts, on the larger
one with a character without a glyph every 100 (with --charset cp437, against iconv's //TRANSLIT),
and on 16 MB of it
in Cyrillic letters, which the packer stores as UTF-8 (against iconv -f UTF-8 -t UTF-8): CPU time
and peak memory of the whole process. Ends with one table of the figures and their ratios, and the targets
met or missed.

    bench/compare.py [BUILD_DIR]     (default build-bench, configured with -DSELFDOC_BENCH=ON)
"""

import datetime
import fcntl
import json
import os
import platform
import pty
import re
import select
import shutil
import struct
import subprocess
import sys
import termios
import time

ROWS, COLS = 25, 80
WIDTHS = (80, 1000)
LARGEST_WIDTH = 65534  # the longest line the format holds: 16,382 of them, the most of the old form
LINE_COUNT = 16382
# 80-character lines and their ends as many as make the largest old-form document's 1.07 GB.
TALL_LINE_COUNT = 13254251
TALL_WIDTH = 80
PAGE_UPS = 1000           # PgUp presses from the end before the anonymous memory is taken
LESS_SLOW_RUNS = 2        # runs of less going to the end of the tall document
MISSING_WORD = "lanterns"  # the word the benchmark documents never hold, in any case
RUNS = 5                   # runs of each quick scenario; the best counts
HOLD_RUNS = 3              # runs of the hold-Down scenario
WAIT_SECONDS = 60

ESC = b"\x1b"
END_KEY = b"\x1b[F"
HOME_KEY = b"\x1b[H"
DOWN_KEY = b"\x1b[B"
PGUP_KEY = b"\x1b[5~"
# What a terminal sends for Down once the program has turned on application cursor keys, as less does.
APPLICATION_DOWN_KEY = b"\x1bOB"

LESS = shutil.which("less")
GREP = shutil.which("grep")
ICONV = shutil.which("iconv")
CAT = shutil.which("cat")
CP = shutil.which("cp")
PACK_MEMORY_MIB = 64  # the most the packer may hold, whatever the size of a text that is not Markdown
MARKDOWN_PARAGRAPHS = 1900  # of the bench's Markdown page: just under the 2 MiB the packer lays out
MARKDOWN_WIDTH = 250
MARKDOWN_CAP = 2 << 20  # the most Markdown the packer takes, in bytes
TEST_DATA = "tests/data"  # the real READMEs kept with the tests


# ----------------------------------------------------------------------------------------------
# Processes on a pseudo-terminal

def screen_text(text):
    """A pattern for text as a terminal is sent it: a blank may also be a jump of the cursor, as
    a renderer that sends only the difference skips cells that already show a blank."""
    parts = [re.escape(word.encode()) for word in text.split(" ")]
    return re.compile(rb"(?: |(?:\x1b\[[0-9;]*[A-Za-z])+)".join(parts))


def line_shown(number, line_count=LINE_COUNT):
    """The number of a line of the document of `line_count` lines, as it begins the line on the
    screen: five digits, or as many as the last line's number has."""
    return screen_text("%0*d " % (max(5, len(str(line_count))), number))


def last_line_shown(line_count=LINE_COUNT):
    """The number of the document's last line, as it begins that line on the screen."""
    return line_shown(line_count, line_count)


class Terminal:
    """One program on a pseudo-terminal: keys sent, output read, CPU time and peak memory taken.
    Started with posix_spawn, so no copy of this Python process is charged to the program."""

    def __init__(self, argv, env):
        master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        tty = os.ttyname(slave)
        actions = [(os.POSIX_SPAWN_OPEN, 0, tty, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        self.argv = argv
        # A new session, so that the terminal opened first becomes its controlling terminal.
        self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        os.close(slave)
        self.fd = master
        os.set_blocking(master, False)
        self.output = bytearray()
        self.mark = 0            # where the output since the last keys begins
        self.unsent = b""
        self.closed = False
        self.peak_kib = None

    def send(self, keys):
        self.unsent += keys
        self.mark = len(self.output)

    def wait_for(self, pattern):
        """Reads until the output since the last keys matches `pattern`."""
        deadline = time.monotonic() + WAIT_SECONDS
        while not pattern.search(self.output, self.mark):
            if self.closed or time.monotonic() > deadline:
                self.fail("waited in vain for %r" % pattern.pattern)
            self.pump(deadline)

    def finish(self, last_keys):
        """Takes the peak memory, sends the last keys and waits for the end; returns the CPU
        seconds (user + system) of the whole run."""
        self.peak_kib = peak_memory_kib(self.pid)
        self.send(last_keys)
        deadline = time.monotonic() + WAIT_SECONDS
        while not self.closed:
            if time.monotonic() > deadline:
                self.fail("the program did not end")
            self.pump(deadline)
        _, status, usage = os.wait4(self.pid, 0)
        os.close(self.fd)
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit("%s ended with status %d" % (" ".join(self.argv), os.waitstatus_to_exitcode(status)))
        return usage.ru_utime + usage.ru_stime

    def pump(self, deadline):
        writers = [self.fd] if self.unsent else []
        readable, writable, _ = select.select([self.fd], writers, [], max(0.0, deadline - time.monotonic()))
        if readable:
            try:
                chunk = os.read(self.fd, 1 << 16)
            except OSError:  # EIO: the program has closed the terminal
                chunk = b""
            if chunk:
                self.output += chunk
            else:
                self.closed = True
        if writable and not self.closed:
            try:
                written = os.write(self.fd, self.unsent)
                self.unsent = self.unsent[written:]
            except BlockingIOError:
                pass

    def fail(self, what):
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        tail = bytes(self.output[-600:])
        raise SystemExit("%s: %s; the last output was:\n%r" % (os.path.basename(sys.argv[0]), what, tail))


def status_kib(pid, field):
    """A figure in KiB of /proc/PID/status: VmHWM (the peak memory), RssAnon (the anonymous pages,
    not those of mapped files)."""
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return None


def peak_memory_kib(pid):
    return status_kib(pid, "VmHWM")


def terminal_environment():
    """The same for every program: a colour xterm, UTF-8, no settings of the user's, no less history."""
    return {"TERM": "xterm-256color", "LANG": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.environ.get("HOME", "/tmp"), "LESSHISTFILE": "-"}


# ----------------------------------------------------------------------------------------------
# The scenarios. Each returns (CPU seconds, peak KiB) of one run.

VIEWER_READY = screen_text("ESC to exit")
LESS_READY = re.compile(rb"LESSREADY")


def less_argv(text_path, *options):
    # -S: long lines cut at the screen's edge, as the viewer shows them; a prompt to wait for.
    return [LESS, "-S", "-PsLESSREADY", *options, text_path]


def viewer_start(doc):
    t = Terminal([doc], terminal_environment())
    t.wait_for(VIEWER_READY)
    return t.finish(ESC), t.peak_kib


def less_start(text):
    t = Terminal(less_argv(text), terminal_environment())
    t.wait_for(LESS_READY)
    return t.finish(b"q"), t.peak_kib


def viewer_end(doc, line_count=LINE_COUNT):
    t = Terminal([doc], terminal_environment())
    t.wait_for(VIEWER_READY)
    t.send(END_KEY)
    t.wait_for(last_line_shown(line_count))
    return t.finish(ESC), t.peak_kib


def less_end(text, line_count=LINE_COUNT):
    t = Terminal(less_argv(text), terminal_environment())
    t.wait_for(LESS_READY)
    t.send(b"G")
    t.wait_for(re.compile(last_line_shown(line_count).pattern + rb".*LESSREADY", re.S))
    return t.finish(b"q"), t.peak_kib


def viewer_anonymous_memory(doc, line_count):
    """The viewer's anonymous memory (RssAnon, not the pages of its mapped file) after End, Home, a
    search through the whole document, End again and PAGE_UPS PgUp from there: (CPU seconds, KiB)."""
    t = Terminal([doc], terminal_environment())
    t.wait_for(VIEWER_READY)
    t.send(END_KEY)
    t.wait_for(last_line_shown(line_count))
    t.send(HOME_KEY)
    t.wait_for(line_shown(1, line_count))
    t.send(b"f")
    t.wait_for(screen_text("FIND:"))
    t.send(MISSING_WORD.encode() + b"\r")
    t.wait_for(VIEWER_READY)
    t.send(END_KEY)
    t.wait_for(last_line_shown(line_count))
    # The keys are taken in order: once the prompt that follows the PgUp presses shows, they are
    # done. (A page's line numbers share digits with the page before, which the terminal is not sent.)
    t.send(PGUP_KEY * PAGE_UPS + b"f")
    t.wait_for(screen_text("FIND:"))
    anonymous = status_kib(t.pid, "RssAnon")
    t.send(ESC)
    t.wait_for(VIEWER_READY)
    return t.finish(ESC), anonymous


def viewer_search(doc):
    t = Terminal([doc], terminal_environment())
    t.wait_for(VIEWER_READY)
    t.send(b"f")
    t.wait_for(screen_text("FIND:"))
    t.send(MISSING_WORD.encode() + b"\r")
    t.wait_for(VIEWER_READY)  # the status line comes back when the search has ended
    return t.finish(ESC), t.peak_kib


def less_search(text):
    # The word in lower case: less -i ignores case only in a pattern without capitals.
    t = Terminal(less_argv(text, "-i"), terminal_environment())
    t.wait_for(LESS_READY)
    t.send(b"/" + MISSING_WORD.encode() + b"\r")
    t.wait_for(screen_text("Pattern not found"))
    return t.finish(b"\rq"), t.peak_kib


def viewer_hold_down(doc):
    t = Terminal([doc], terminal_environment())
    t.wait_for(VIEWER_READY)
    t.send(DOWN_KEY * (LINE_COUNT - (ROWS - 1)))
    t.wait_for(last_line_shown())
    return t.finish(ESC), t.peak_kib


def less_hold_down(text):
    t = Terminal(less_argv(text), terminal_environment())
    t.wait_for(LESS_READY)
    t.send(APPLICATION_DOWN_KEY * (LINE_COUNT - (ROWS - 1)))
    t.wait_for(re.compile(last_line_shown().pattern + rb".*LESSREADY", re.S))
    return t.finish(b"q"), t.peak_kib


def grep_count(text):
    """grep -ci on the text: (CPU seconds, peak KiB)."""
    process = subprocess.Popen([GREP, "-ci", MISSING_WORD, text], stdout=subprocess.PIPE)
    count = process.stdout.read().strip()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    process.stdout.close()
    if count != b"0":
        raise SystemExit("grep found %s lines with %r in %s" % (count.decode(), MISSING_WORD, text))
    return usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def cpu_of(argv):
    """Runs a command with its output thrown away: its CPU seconds (user + system)."""
    actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0), (os.POSIX_SPAWN_DUP2, 1, 2)]
    pid = os.posix_spawn(argv[0], argv, {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s ended with status %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return usage.ru_utime + usage.ru_stime


def usage_of(argv, piped_input=None, small_pipe=False):
    """A command's CPU seconds and peak memory (VmHWM) in KiB; `piped_input`, a file, comes to its
    standard input through a pipe (from cat). Its output goes into a pipe that is read a piece at
    a time, VmHWM (which only grows) taken before each piece, so that the last look comes while the
    command waits to write its end; `small_pipe` makes that pipe hold one page, for a command that
    writes all its output at its end, less of it than a pipe holds. (ru_maxrss would count the
    memory of this process, which the child shares until its exec.)"""
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    read_end, write_end = os.pipe()
    if small_pipe:
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, os.sysconf("SC_PAGE_SIZE"))
    actions = [(os.POSIX_SPAWN_DUP2, write_end, 1), (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0),
               (os.POSIX_SPAWN_CLOSE, read_end)]
    feeder = None
    if piped_input:
        input_read, input_write = os.pipe()
        feeder = os.posix_spawn(CAT, [CAT, piped_input], env, file_actions=[
            (os.POSIX_SPAWN_DUP2, input_write, 1), (os.POSIX_SPAWN_CLOSE, input_read)])
        os.close(input_write)
        actions += [(os.POSIX_SPAWN_DUP2, input_read, 0)]
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
    os.close(write_end)
    if feeder:
        os.close(input_read)
    peak = 0
    while True:
        peak = max(peak, peak_memory_kib(pid) or 0)
        if not os.read(read_end, 1 << 16):
            break
    os.close(read_end)
    _, status, usage = os.wait4(pid, 0)
    if feeder:
        os.waitpid(feeder, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s ended with status %d" % (" ".join(argv), os.waitstatus_to_exitcode(status)))
    return usage.ru_utime + usage.ru_stime, peak


def peak_of(argv):
    """A command's peak memory (VmHWM) in KiB, as usage_of takes it."""
    return usage_of(argv)[1]


def best_of(runs, scenario, path):
    """The least CPU time of several runs, and the greatest peak memory."""
    results = [scenario(path) for _ in range(runs)]
    return min(cpu for cpu, _ in results), max(peak or 0 for _, peak in results)


# ----------------------------------------------------------------------------------------------
# Documents and microbenchmarks

def pack_by_hand(viewer, text_path, output):
    """The viewer's bytes, the 8-byte header (body and bar colours, line count, data size), then
    the lines, each ended by a NUL, a line at a time: for a tree without the packer."""
    with open(text_path, "rb") as source:
        lines = sum(1 for _ in source)
    with open(viewer, "rb") as source, open(output, "wb") as out:
        out.write(source.read() + struct.pack("<BBHi", 0x1E, 0x70, lines, os.path.getsize(text_path)))
    with open(text_path, "rb") as source, open(output, "ab") as out:
        for line in source:
            out.write(line[:-1] + b"\0")
    os.chmod(output, 0o755)


def make_document(build, work, width):
    """The text of the benchmark document of `width` and the document packed from it: their paths."""
    os.makedirs(work, exist_ok=True)
    subprocess.run([os.path.join(build, "selfdoc_bench"), "--write-text", work, str(width)], check=True)
    packer = os.path.join(build, "selfdoc")
    text = os.path.join(work, "lines%d.txt" % width)
    doc = os.path.join(work, "doc%d" % width)
    if os.access(packer, os.X_OK):
        subprocess.run([packer, "pack", text, "-o", doc], check=True)
    else:
        pack_by_hand(os.path.join(build, "selfdoc-view"), text, doc)
    return text, doc


def make_documents(build, work):
    return {width: make_document(build, work, width) for width in WIDTHS}


def read_from_disk(path):
    """Leaves a file in memory as reading it from the disk does: written back, dropped from the
    page cache, then read once, so that the system keeps it in large pages where it can (a file
    just written may stay in the small pieces it was written in)."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        while os.read(fd, 1 << 20):
            pass
    finally:
        os.close(fd)


def near_forms_text(text, work):
    """The text with a character without a code page 437 glyph after every 100 characters of a
    line: dashes, quotes, an ellipsis, a letter that only transliteration knows."""
    marks = ["\u2014", "\u201c", "\u201d", "\u2026", "\u0151"]
    out = os.path.join(work, "near-forms.txt")
    with open(text, encoding="utf-8") as source, open(out, "w", encoding="utf-8") as target:
        for number, line in enumerate(source):
            body = line.rstrip("\n")
            target.write(marks[number % len(marks)].join(body[i:i + 100] for i in range(0, len(body), 100)) + "\n")
    return out


def cyrillic_text(text, work):
    """The text's lines with their Latin letters as Cyrillic ones, as many as make 16 MB of UTF-8:
    Russian to the packer, which stores it as UTF-8."""
    latin, cyrillic = "abcdefghijklmnopqrstuvwxyz", "абвгдежзийклмнопрстуфхцчшщ"
    letters = dict(zip(latin + latin.upper(), cyrillic + cyrillic.upper()))
    out = os.path.join(work, "cyrillic.txt")
    written = 0
    with open(text, encoding="utf-8") as source, open(out, "w", encoding="utf-8") as target:
        for line in source:
            line = "".join(letters.get(c, c) for c in line)
            written += len(line.encode())
            if written > 16_000_000:
                break
            target.write(line)
    return out


def markdown_text(text, work):
    """A Markdown page of nearly 2 MiB, as much as the packer lays out, from the text's words: a
    section heading every 10 paragraphs of 1,000 characters with emphasis and code, a list every
    25, a table every 100."""
    out = os.path.join(work, "page.md")
    with open(text, encoding="utf-8") as source, open(out, "w", encoding="utf-8") as target:
        target.write("# The benchmark's Markdown\n\n")
        for number, line in zip(range(MARKDOWN_PARAGRAPHS), source):
            words = line.split()
            if number % 10 == 0:
                target.write("## Section %d\n\n" % (number // 10 + 1))
            if number % 25 == 24:
                target.write("".join("- %s\n" % " ".join(words[i:i + 10]) for i in range(0, 30, 10)) + "\n")
            elif number % 100 == 99:
                rows = ["| %s | %s | %s |" % tuple(words[i:i + 3]) for i in range(1, 40, 3)]
                target.write("\n".join(rows[:1] + ["|---|---|---|"] + rows[1:]) + "\n\n")
            else:
                words[3], words[7], words[11] = "*%s*" % words[3], "**%s**" % words[7], "`%s`" % words[11]
                target.write(" ".join(words) + "\n\n")
    return out


def markdown_inputs(root, work):
    """The Markdown whose packing is measured, by its label: this README, the largest README kept
    with the tests, the two texts of the most memory for their size: markup alone (an element
    of the parser's tree every four characters) and blank lines alone, and one word, which the
    layout cuts into lines; each just under the 2 MiB the packer takes."""
    data = os.path.join(root, TEST_DATA)
    largest = max((os.path.join(data, name) for name in os.listdir(data) if name.endswith(".md")),
                  key=os.path.getsize)
    markup, blanks = os.path.join(work, "markup.md"), os.path.join(work, "blanks.md")
    with open(markup, "w") as out:
        out.write("*a* " * ((MARKDOWN_CAP - 1) // 4) + "\n")
    with open(blanks, "w") as out:
        out.write("\n" * MARKDOWN_CAP)
    word = os.path.join(work, "word.md")
    with open(word, "w") as out:
        out.write("a" * (MARKDOWN_CAP - 2) + "\n")
    return {"this README": os.path.join(root, "README.md"),
            "the largest README in %s (%s)" % (TEST_DATA, os.path.basename(largest)): largest,
            "2 MiB of *a*": markup, "2 MiB of blank lines": blanks, "a word of 2 MiB": word}


def measure_pack(build, documents, work):
    """The packer, iconv and cp on the same texts: (CPU seconds, peak KiB) pairs by text."""
    packer = os.path.join(build, "selfdoc")
    doc, copy = os.path.join(work, "packed"), os.path.join(work, "copy")
    texts = {width: documents[width][0] for width in WIDTHS}
    texts["near"] = near_forms_text(texts[1000], work)
    texts["cyrillic"] = cyrillic_text(texts[1000], work)
    figures = {}
    for key, text in texts.items():
        iconv = [ICONV, "-f", "UTF-8", "-t", ICONV_TARGET.get(key, "CP437"), text]
        pack = [packer, "pack", *PACK_OPTIONS.get(key, []), text, "-o"]
        figures[key] = ((min(cpu_of(pack + [doc]) for _ in range(RUNS)), peak_of(pack + ["-"])),
                        (min(cpu_of(iconv) for _ in range(RUNS)), peak_of(iconv)),
                        (min(cpu_of([CP, text, copy]) for _ in range(RUNS)), peak_of([CP, text, "/dev/stdout"])))
    os.remove(copy)
    page = markdown_text(texts[1000], work)
    markdown = [packer, "pack", page, "--width", str(MARKDOWN_WIDTH), "-o", "-"]
    figures["markdown"] = (usage_of(markdown), os.path.getsize(page))
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    figures["markdown inputs"] = {label: (usage_of([packer, "pack", path, "--markdown", "-o", "-"], small_pipe=True),
                                          os.path.getsize(path))
                                  for label, path in markdown_inputs(root, work).items()}
    print("  packer done", flush=True)
    return figures


def run_microbenchmarks(build, work):
    out = os.path.join(work, "micro.json")
    subprocess.run([os.path.join(build, "selfdoc_bench"), "--benchmark_out=" + out,
                    "--benchmark_out_format=json"], check=True)
    with open(out) as results:
        return {b["name"]: b for b in json.load(results)["benchmarks"]}


# ----------------------------------------------------------------------------------------------
# The report

def machine():
    model = platform.processor() or "unknown"
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
            if line.startswith("Model name:"):
                model = line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "%s, %d cores, Linux %s, %s" % (model, os.cpu_count(), platform.release(),
                                          datetime.date.today().isoformat())


def ms(seconds):
    return "%.2f ms" % (seconds * 1000)


def us(seconds):
    return "%.1f µs" % (seconds * 1e6)


def mib(kib):
    return "%.1f MiB" % (kib / 1024)


def file_size(size):
    """A file's size in MiB, or in KiB below one MiB."""
    return mib(size / 1024) if size >= 1 << 20 else "%.0f KiB" % (size / 1024)


def rate(bytes_per_second):
    return "%.2f GB/s" % (bytes_per_second / 1e9) if bytes_per_second >= 1e9 else "%.0f MB/s" % (bytes_per_second / 1e6)


def ratio(other, ours):
    return "%.1f×" % (other / ours) if ours > 0 else "–"


def measure(documents, work):
    """Every whole-process figure, by document width: (CPU seconds, peak KiB) pairs for selfdoc and
    for less, and grep's CPU seconds on the text and on an empty file (its start-up)."""
    empty = os.path.join(work, "empty.txt")
    open(empty, "w").close()
    grep_start_up, _ = best_of(RUNS, grep_count, empty)
    figures = {}
    for width in WIDTHS:
        text, doc = documents[width]
        figures[width] = {
            "start": (best_of(RUNS, viewer_start, doc), best_of(RUNS, less_start, text)),
            "end": (best_of(RUNS, viewer_end, doc), best_of(RUNS, less_end, text)),
            "search": (best_of(RUNS, viewer_search, doc), best_of(RUNS, less_search, text)),
            "hold": (best_of(HOLD_RUNS, viewer_hold_down, doc), best_of(HOLD_RUNS, less_hold_down, text)),
            "grep": best_of(RUNS, grep_count, text)[0] - grep_start_up,
            # Each line and its line end: as many bytes as the viewer holds, each line and its NUL.
            "size": os.path.getsize(text),
        }
        print("  %d-character lines done" % width, flush=True)
    return figures


def measure_largest(build, work):
    """The largest document, packed in the work folder, read in from the disk and removed after,
    by what is measured on it: (CPU seconds, peak KiB) pairs, or pairs of them for selfdoc and the
    program beside it; and the size of its data."""
    packer = os.path.join(build, "selfdoc")
    subprocess.run([os.path.join(build, "selfdoc_bench"), "--write-text", work, str(LARGEST_WIDTH)], check=True)
    text = os.path.join(work, "lines%d.txt" % LARGEST_WIDTH)
    doc, copy = os.path.join(work, "doc%d" % LARGEST_WIDTH), os.path.join(work, "copy%d" % LARGEST_WIDTH)
    iconv = [ICONV, "-f", "UTF-8", "-t", "CP437", text]
    try:
        read_from_disk(text)
        figures = {
            "pack": ((cpu_of([packer, "pack", text, "-o", doc]), peak_of([packer, "pack", text, "-o", "-"])),
                     (cpu_of(iconv), peak_of(iconv))),
            "cp": (cpu_of([CP, text, copy]), peak_of([CP, text, "/dev/stdout"])),
        }
        os.remove(copy)
        read_from_disk(doc)
        figures.update({
            "start": (best_of(RUNS, viewer_start, doc), best_of(RUNS, less_start, text)),
            "end": best_of(RUNS, viewer_end, doc),
            "search": best_of(RUNS, viewer_search, doc),
            "info": usage_of([packer, "info", "-"], doc, small_pipe=True),
            "extract": usage_of([packer, "extract", "-"], doc),
            "size": os.path.getsize(text),
        })
    finally:
        for path in (text, doc, copy):
            if os.path.exists(path):
                os.remove(path)
    print("  the largest document done", flush=True)
    return figures


def pack_against_iconv_rows(figures, name):
    """The packer beside iconv on a large document's text: CPU and peak memory."""
    (pack, pack_peak), (iconv, iconv_peak) = figures["pack"]
    return [("selfdoc pack vs iconv -t CP437, CPU", name, ms(pack), ms(iconv), ratio(iconv, pack)),
            ("selfdoc pack vs iconv -t CP437, peak memory", name, mib(pack_peak), mib(iconv_peak),
             ratio(iconv_peak, pack_peak))]


def pipe_rows(figures, name):
    """info - and extract - of a large document from a pipe: CPU and peak memory."""
    return [("selfdoc %s - from a pipe: CPU, peak memory" % key, name,
             "%s, %s" % (ms(figures[key][0]), mib(figures[key][1])), "", "") for key in ("info", "extract")]


def measure_tall(build, work):
    """The tall document (TALL_LINE_COUNT lines of 80 characters), packed in the work folder, read
    in from the disk and removed after, by what is measured on it: (CPU seconds, KiB) pairs, or
    pairs of them for selfdoc and the program beside it; and the size of its text."""
    packer = os.path.join(build, "selfdoc")
    subprocess.run([os.path.join(build, "selfdoc_bench"), "--write-text", work, str(TALL_WIDTH),
                    str(TALL_LINE_COUNT)], check=True)
    text = os.path.join(work, "lines%dx%d.txt" % (TALL_WIDTH, TALL_LINE_COUNT))
    doc = os.path.join(work, "tall%d" % TALL_WIDTH)
    iconv = [ICONV, "-f", "UTF-8", "-t", "CP437", text]
    lines = TALL_LINE_COUNT
    try:
        read_from_disk(text)
        figures = {"pack": ((cpu_of([packer, "pack", text, "-o", doc]), peak_of([packer, "pack", text, "-o", "-"])),
                            (cpu_of(iconv), peak_of(iconv)))}
        read_from_disk(doc)
        read_from_disk(text)
        figures.update({
            "start": (best_of(RUNS, viewer_start, doc), best_of(RUNS, less_start, text)),
            "end": (best_of(RUNS, lambda path: viewer_end(path, lines), doc),
                    best_of(LESS_SLOW_RUNS, lambda path: less_end(path, lines), text)),
            "search": (best_of(RUNS, viewer_search, doc), best_of(1, less_search, text)),
            "anonymous": best_of(1, lambda path: viewer_anonymous_memory(path, lines), doc),
            "info": usage_of([packer, "info", "-"], doc, small_pipe=True),
            "extract": usage_of([packer, "extract", "-"], doc),
            "size": os.path.getsize(text),
        })
    finally:
        for path in (text, doc):
            if os.path.exists(path):
                os.remove(path)
    print("  the tall document done", flush=True)
    return figures


def tall_rows(tall):
    name = TALL_LABEL
    rows = []
    for key, what in (("start", "Start to first page and exit, CPU"), ("end", "Go to the end and exit, CPU"),
                      ("search", "Search without a match and exit, CPU")):
        (ours, _), (theirs, _) = tall[key]
        rows.append((what, name, ms(ours), ms(theirs), ratio(theirs, ours)))
    (search, _), (start, _) = tall["search"][0], tall["start"][0]
    rows.append(("Search without a match: the data read per CPU second, the start run left out", name,
                 rate(tall["size"] / (search - start)), "", ""))
    rows.append(("Anonymous memory (RssAnon) after Home, End, a search through it all and {:,} PgUp from the end"
                 .format(PAGE_UPS), name, mib(tall["anonymous"][1]), "", ""))
    return rows + pack_against_iconv_rows(tall, name) + pipe_rows(tall, name)


def tall_checks(tall):
    (start, _), (less_start_cpu, _) = tall["start"]
    (end, _), (less_end_cpu, _) = tall["end"]
    (search, _) = tall["search"][0]
    found = tall["size"] / (search - start)
    anonymous = tall["anonymous"][1]
    (pack, pack_peak), (iconv, _) = tall["pack"]
    pipe_peak = max(tall["info"][1], tall["extract"][1])
    return [
        ("Start to first page and exit, %s: at most 1x less's first page, CPU" % TALL_LABEL,
         "%s, %.2f× less's %s" % (ms(start), start / less_start_cpu, ms(less_start_cpu)), start <= less_start_cpu),
        ("End and exit, %s: at most 0.1x less's End (G), CPU" % TALL_LABEL,
         "%s, %.3f× less's %s" % (ms(end), end / less_end_cpu, ms(less_end_cpu)), end <= 0.1 * less_end_cpu),
        ("Search without a match, %s, the data in memory: at least 10 GB/s" % TALL_LABEL, rate(found), found >= 10e9),
        ("Anonymous memory after Home, End, a search and {:,} PgUp from the end, {}: at most 16 MiB"
         .format(PAGE_UPS, TALL_LABEL), mib(anonymous), anonymous <= 16 * 1024),
        ("Pack of the %s text: at most the CPU of iconv -f UTF-8 -t CP437" % TALL_LABEL,
         "%s, %.2f× iconv's %s" % (ms(pack), pack / iconv, ms(iconv)), pack <= iconv),
        ("Pack of the %s text: peak memory at most %d MiB" % (TALL_LABEL, PACK_MEMORY_MIB), mib(pack_peak),
         pack_peak <= PACK_MEMORY_MIB * 1024),
        ("info - and extract - of the %s document from a pipe: peak memory at most 64 MiB" % TALL_LABEL,
         mib(pipe_peak), pipe_peak <= 64 * 1024),
    ]


def largest_rate(largest, key):
    """Bytes of data per CPU second of the largest document's `key` run, less its start run."""
    (cpu, _), (start, _) = largest[key], largest["start"][0]
    return largest["size"] / (cpu - start)


def largest_rows(largest):
    name = LARGEST_LABEL
    (ours, our_peak), (theirs, their_peak) = largest["start"]
    rows = [("Start to first page and exit, CPU", name, ms(ours), ms(theirs), ratio(theirs, ours)),
            ("Peak memory, start to first page", name, mib(our_peak), mib(their_peak), ratio(their_peak, our_peak))]
    for key, what in (("end", "Go to the end and exit"), ("search", "Search without a match and exit")):
        rows.append(("%s, CPU (the data read per CPU second, the start run left out)" % what, name,
                     "%s (%s)" % (ms(largest[key][0]), rate(largest_rate(largest, key))), "", ""))
    (pack, pack_peak), _ = largest["pack"]
    cp, cp_peak = largest["cp"]
    rows += pack_against_iconv_rows(largest, name)
    rows += [("selfdoc pack vs cp, CPU", name, ms(pack), ms(cp), ratio(cp, pack)),
             ("selfdoc pack vs cp, peak memory", name, mib(pack_peak), mib(cp_peak), ratio(cp_peak, pack_peak))]
    return rows + pipe_rows(largest, name)


def largest_checks(largest):
    (ours, peak), (theirs, _) = largest["start"]
    checks = [("Start to first page and exit, %s: at most 1.5x less's first page, CPU" % LARGEST_LABEL,
               "%s, %.2f× less's %s" % (ms(ours), ours / theirs, ms(theirs)), ours <= 1.5 * theirs),
              ("Peak memory at the first page, %s: at most 16 MiB" % LARGEST_LABEL, mib(peak), peak <= 16 * 1024)]
    for key, what in (("end", "End"), ("search", "Search without a match")):
        found = largest_rate(largest, key)
        checks.append(("%s, %s, the data in memory: at memory speed, at least 10 GB/s" % (what, LARGEST_LABEL),
                       rate(found), found >= 10e9))
    (pack, pack_peak), (iconv, _) = largest["pack"]
    pipe_peak = max(largest["info"][1], largest["extract"][1])
    checks += [("Pack of the %s text: peak memory at most %d MiB" % (LARGEST_LABEL, PACK_MEMORY_MIB), mib(pack_peak),
                pack_peak <= PACK_MEMORY_MIB * 1024),
               ("Pack of the %s text: at most the CPU of iconv -f UTF-8 -t CP437" % LARGEST_LABEL,
                "%s, %.2f× iconv's %s" % (ms(pack), pack / iconv, ms(iconv)), pack <= iconv),
               ("info - and extract - of the %s document from a pipe: peak memory at most 64 MiB" % LARGEST_LABEL,
                mib(pipe_peak), pipe_peak <= 64 * 1024)]
    return checks


MOVES = LINE_COUNT - (ROWS - 1)  # Down presses from the first page to the last
LABEL = {80: "80-char lines (1.3 MB)", 1000: "1,000-char lines (16 MB)",
         "near": "16 MB, a near form every 100 characters", "cyrillic": "16 MB of Cyrillic, stored as UTF-8"}
# What iconv converts each text to beside the packer: code page 437, but for these.
ICONV_TARGET = {"near": "CP437//TRANSLIT", "cyrillic": "UTF-8"}
# The packer's options for a text: the near forms are code page 437's, which auto would not take.
PACK_OPTIONS = {"near": ["--charset", "cp437"]}
PACKED_TEXTS = (80, 1000, "near", "cyrillic")
LARGEST_LABEL = "65,534-char lines (1.07 GB)"
TALL_LABEL = "80-char lines, 13.3 million (1.07 GB)"


def per_line_moved(figure, program):
    """CPU per line of program's (0: selfdoc, 1: less) hold-Down run, less its run that only starts
    and exits."""
    (hold, _), (start, _) = figure["hold"][program], figure["start"][program]
    return (hold - start) / MOVES


def pack_rows(pack):
    rows = []
    for key in PACKED_TEXTS:
        (ours, our_peak), iconv, cp = pack[key]
        against = "iconv -t " + ICONV_TARGET.get(key, "CP437")
        for other, (theirs, their_peak) in [(against, iconv)] + ([("cp", cp)] if key == 1000 else []):
            rows.append(("selfdoc pack vs %s, CPU" % other, LABEL[key], ms(ours), ms(theirs), ratio(theirs, ours)))
            rows.append(("selfdoc pack vs %s, peak memory" % other, LABEL[key], mib(our_peak), mib(their_peak),
                         ratio(their_peak, our_peak)))
    (cpu, peak), size = pack["markdown"]
    rows.append(("selfdoc pack of Markdown at --width %d: CPU, peak memory (beside the file's size)" % MARKDOWN_WIDTH,
                 "Markdown page (%.1f MB)" % (size / 1e6), "%s, %s (%s)" % (ms(cpu), mib(peak), mib(size / 1024)),
                 "", ""))
    for label, ((cpu, peak), size) in pack["markdown inputs"].items():
        rows.append(("selfdoc pack of Markdown: CPU, peak memory (beside the file's size)", label,
                     "%s, %s (%s)" % (ms(cpu), mib(peak), file_size(size)), "", ""))
    return rows


def pack_checks(pack):
    (ours, _), (theirs, _), _ = pack[1000]
    peak = max(pack[key][0][1] for key in PACKED_TEXTS)
    return [
        ("Pack of the 16 MB text: at most the CPU of iconv -f UTF-8 -t CP437", "%s, %.2f× iconv's %s"
         % (ms(ours), ours / theirs, ms(theirs)), ours <= theirs),
        ("Pack of text that is not Markdown: peak memory at most %d MiB, whatever the text" % PACK_MEMORY_MIB,
         mib(peak), peak <= PACK_MEMORY_MIB * 1024),
    ]


def table_rows(figures, micro):
    rows = []
    for width in WIDTHS:
        f, name = figures[width], LABEL[width]
        for key, what in (("start", "Start to first page and exit, CPU"), ("end", "Go to the end and exit, CPU"),
                          ("search", "Search without a match and exit, CPU")):
            (ours, _), (theirs, _) = f[key]
            rows.append((what, name, ms(ours), ms(theirs), ratio(theirs, ours)))
        ours, theirs = per_line_moved(f, 0), per_line_moved(f, 1)
        rows.append(("Hold Down to the end, CPU per line moved", name, us(ours), us(theirs), ratio(theirs, ours)))
        (_, ours), (_, theirs) = f["start"]
        rows.append(("Peak memory, start to first page", name, mib(ours), mib(theirs), ratio(theirs, ours)))
    for width in WIDTHS:
        f, name = figures[width], LABEL[width]
        find = micro["BM_FindNextNoMatch/width:%d" % width]["bytes_per_second"]
        grep = f["size"] / f["grep"]
        rows.append(("Search throughput: FindNext vs grep -ci (its start-up left out)", name,
                     rate(find), rate(grep), ratio(find, grep)))
    for text, key, _ in UTF8_SEARCHES:
        rows.append(("Search throughput: FindNext without a match, UTF-8", text, rate(micro[key]["bytes_per_second"]),
                     "", ""))
    # The difference of two runs is too small to tell anything on the small document.
    wide = figures[1000]
    (search, _), (start, _) = wide["search"][0], wide["start"][0]
    process, grep = wide["size"] / (search - start), wide["size"] / wide["grep"]
    rows.append(("Search throughput, whole viewer (search run less start run) vs grep -ci", LABEL[1000],
                 rate(process), rate(grep), ratio(process, grep)))
    (start, _), (end, _) = figures[1000]["start"][0], figures[1000]["end"][1]
    rows.append(("selfdoc start to first page vs less going to the end, CPU", LABEL[1000],
                 ms(start), ms(end), ratio(end, start)))
    for width in WIDTHS:
        down = micro["HoldKey/Down/width:%d" % width]
        rows.append(("In-process hold Down: terminal bytes per line (mean / most)", LABEL[width],
                     "%.0f / %.0f" % (down["bytes_per_move"], down["max_bytes_per_move"]), "", ""))
        rows.append(("In-process hold Down: CPU per line, drawing and rendering", LABEL[width],
                     us(down["per_move"]), "", ""))
    return rows


# The UTF-8 searches of the microbenchmarks: their text, benchmark, and the least GB/s each is to have.
UTF8_SEARCHES = [("an ASCII word in English with accented letters", "BM_FindNextUtf8NoMatch/russian:0", 5),
                 ("a Cyrillic word in Russian", "BM_FindNextUtf8NoMatch/russian:1", 1)]


def start_up_check(figures, width, most):
    """Start to first page and exit: selfdoc's CPU at most `most` times less's first page."""
    (ours, _), (theirs, _) = figures[width]["start"]
    return ("Start to first page and exit, %s: at most %gx less's first page, CPU" % (LABEL[width], most),
            "%s, %.2f× less's %s" % (ms(ours), ours / theirs, ms(theirs)), ours <= most * theirs)


def memory_check(figures, width):
    """Peak memory at the first page: at most the document's size + 2 MiB."""
    (_, peak), _ = figures[width]["start"]
    limit = figures[width]["size"] / 1024 + 2 * 1024
    return ("Peak memory, %s: at most the document's size + 2 MiB (%s)" % (LABEL[width], mib(limit)), mib(peak),
            peak <= limit)


def target_checks(figures, micro):
    wide = figures[1000]
    find = micro["BM_FindNextNoMatch/width:1000"]["bytes_per_second"]
    grep = wide["size"] / wide["grep"]
    (search, _), (start_cpu, _) = wide["search"][0], wide["start"][0]
    process = wide["size"] / (search - start_cpu)
    line_down = micro["HoldKey/Down/width:80"]
    line_down_mean, line_down_most = line_down["bytes_per_move"], line_down["max_bytes_per_move"]
    per_line = max(per_line_moved(figures[width], 0) for width in WIDTHS)
    return [
        ("Search without a match, 16 MB: at least 10 GB/s", rate(find), find >= 10e9),
        ("... and faster than grep -ci on the same text", ratio(find, grep), find > grep),
        ("Whole-viewer search, 16 MB: at most 0.25x grep -ci's CPU", "%.2fx" % (grep / process),
         process >= 4 * grep),
        start_up_check(figures, 1000, 1.5),
        start_up_check(figures, 80, 1),
        memory_check(figures, 1000),
        memory_check(figures, 80),
        ("Bytes per one-line move, 80 columns, 80-char lines, keys one at a time: at most 86 mean, 90 most",
         "%.0f / %.0f" % (line_down_mean, line_down_most), line_down_mean <= 86 and line_down_most <= 90),
        ("Holding Down: under 1 ms of CPU per line moved (whole process, worse document)", us(per_line),
         per_line < 0.001),
    ] + [("Search without a match, UTF-8, %s: at least %d GB/s" % (text, least), rate(micro[key]["bytes_per_second"]),
          micro[key]["bytes_per_second"] >= least * 1e9)
         for text, key, least in UTF8_SEARCHES]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-bench"))
    work = os.path.join(build, "bench-work")
    for tool, name in ((LESS, "less"), (GREP, "grep"), (ICONV, "iconv"), (CAT, "cat"), (CP, "cp")):
        if not tool:
            raise SystemExit("the comparison needs %s on the PATH" % name)

    documents = make_documents(build, work)
    micro = run_microbenchmarks(build, work)
    print("\nWhole processes on an %dx%d pseudo-terminal (CPU time, best of %d; hold Down best of %d) ..."
          % (COLS, ROWS, RUNS, HOLD_RUNS), flush=True)
    figures = measure(documents, work)
    pack = measure_pack(build, documents, work)
    largest = measure_largest(build, work)
    tall = measure_tall(build, work)
    checks = target_checks(figures, micro) + pack_checks(pack) + largest_checks(largest) + tall_checks(tall)

    lines = ["Machine: " + machine(), "",
             "| Measure | Document | selfdoc | less / grep / iconv / cp | Ratio (above 1: selfdoc better) |",
             "|---|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s | %s |" % row
              for row in table_rows(figures, micro) + pack_rows(pack) + largest_rows(largest) + tall_rows(tall)]
    lines += ["", "| Target | Figure | Met |", "|---|---|---|"]
    lines += ["| %s | %s | %s |" % (name, value, "yes" if met else "**no**") for name, value, met in checks]
    report = "\n".join(lines)
    print("\n" + report)
    with open(os.path.join(build, "bench-results.md"), "w") as out:
        out.write(report + "\n")
    missed = sum(1 for _, _, met in checks if not met)
    print("\n%s" % ("Every target met." if not missed else "%d target(s) missed." % missed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
