"""Who can reach `redivu-probe panel`, tried from a plain HTTP client: each
rule of docs/probe.md ("Who can reach it") with requests that break it, and
the one request beside each that keeps it and is answered.

Run against the tray-recording library: a write to output 0 is logged as
"open" or "close" instead of moving a tray, which shows whether a refused
request reached the library. Environment: see panel_process.py, and
REDIVU_TRAY_RECORDING_LIBRARY."""
import json
import os
import re
import secrets
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from panel_process import PanelProcess
from tray_log import TrayLogMixin

ANSWER_TIMEOUT = 10
# The panel's bounds (tools/probe/panel/panel_server.h).
REQUEST_DEADLINE = 5
HEADER_BYTES = 8 * 1024
HEADER_COUNT = 64
CONNECTIONS = 32
# Few enough descriptors for the panel that idle clients exhaust them before
# the connection bound does.
DESCRIPTOR_LIMIT = 20
OPEN_TRAY = json.dumps({"kind": "binary-out", "channel": "0", "value": "1"})


def exchange(port, request, timeout=ANSWER_TIMEOUT, address="127.0.0.1"):
    """Sends raw request bytes to `address` (127.0.0.1 or ::1); returns the
    status code (None when the server closed without an answer) and the whole
    answer."""
    with socket.create_connection((address, port), timeout=timeout) as connection:
        try:
            connection.sendall(request)
        except OSError:
            pass  # the server may close before the client has sent all of it
        answer = b""
        try:
            while True:
                chunk = connection.recv(65536)
                if not chunk:
                    break
                answer += chunk
                if b"\r\n\r\n" in answer:
                    head, _, body = answer.partition(b"\r\n\r\n")
                    length = re.search(rb"(?im)^content-length:\s*(\d+)", head)
                    if length and len(body) >= int(length.group(1)):
                        break
        except ConnectionResetError:
            pass
    status = re.match(rb"HTTP/1\.1 (\d{3}) ", answer)
    return (int(status.group(1)) if status else None), answer


def has_ipv6_loopback():
    try:
        with socket.socket(socket.AF_INET6) as ipv6:
            ipv6.bind(("::1", 0))
        return True
    except OSError:
        return False


def processor_seconds(pid):
    """User and system time of a Linux process so far, from /proc/PID/stat."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def request(method, target, host, headers=(), body=b""):
    lines = [f"{method} {target} HTTP/1.1"]
    if host is not None:
        lines.append(f"Host: {host}")
    lines += list(headers)
    if body:
        lines.append(f"Content-Length: {len(body)}")
    lines.append("Connection: close")
    return ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1") + body


class PanelSecurityTest(TrayLogMixin, unittest.TestCase):
    def setUp(self):
        super().setUp()
        self.panel = PanelProcess(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"])
        self.origin = f"http://{self.panel.host}"

    def tearDown(self):
        self.panel.stop()
        super().tearDown()

    def shown(self, raw):
        """The request line and the Host and Origin lines, the token written TOKEN."""
        head = raw.split(b"\r\n\r\n")[0].decode("latin-1").replace(self.panel.token, "TOKEN").split("\r\n")
        kept = [head[0][:120]] + [line[:60] for line in head[1:] if line.lower().startswith(("host:", "origin:"))]
        return " | ".join(kept) + f" ({len(raw)} bytes)"

    def check_rows(self, rows, expect_tray=()):
        """rows: (request bytes, expected status). Each row prints its index and
        the answer; none may reach the tray unless `expect_tray` says so."""
        for index, (raw, expected) in enumerate(rows):
            status, answer = exchange(self.panel.port, raw)
            print(f"row {index}: {self.shown(raw)} -> {status}")
            with self.subTest(row=index, request=raw[:200], status=status):
                self.assertEqual(status, expected, answer[:300])
        self.assertEqual(self.tray_commands(), list(expect_tray))

    def test_the_token_is_required_on_every_path(self):
        token = self.panel.token
        wrong = secrets.token_hex(len(token) // 2)
        one_digit_changed = token[:-1] + ("0" if token[-1] != "0" else "1")
        host = self.panel.host
        rows = [(request("GET", path, host), 403) for path in [
            "/", "/panel.js", "/api/inputs", "/index.html", f"/{wrong}/", f"/{wrong}/api/apparatus",
            f"/{one_digit_changed}/", f"/{token[:-1]}/", f"/{token}0/", f"/{token.upper()}/", f"/{wrong}",
            f"/{one_digit_changed}", f"/?token={token}", f"/x/{token}/",
        ]]
        rows += [(request("POST", f"/{wrong}/api/write", host, [f"Origin: {self.origin}"], OPEN_TRAY.encode()), 403)]
        rows += [(request("GET", path, host), 200) for path in [f"/{token}/", f"/{token}/api/inputs"]]
        self.check_rows(rows)

    def test_the_token_without_its_slash_is_sent_on_to_the_page(self):
        status, answer = exchange(self.panel.port, request("GET", f"/{self.panel.token}", self.panel.host))
        location = re.search(rb"(?im)^location:\s*(\S+)", answer)
        shown = location.group(1).replace(self.panel.token.encode(), b"TOKEN") if location else None
        print(f"/TOKEN -> {status}, Location {shown}")
        self.assertEqual(status, 308, answer[:300])
        self.assertIsNotNone(location, answer[:300])
        self.assertEqual(location.group(1).decode("ascii"), self.panel.path())

    def test_only_the_loopback_address_and_port_are_accepted_as_host(self):
        port = self.panel.port
        rows = [(request("GET", self.panel.path(), host), 403) for host in [
            None, "", f"evil.example:{port}", "evil.example", f"localhost:{port}", f"127.0.0.1:{port + 1}",
            "127.0.0.1", f"127.0.0.2:{port}", f"[::2]:{port}", f"0.0.0.0:{port}", f"127.0.0.1:{port}.evil.example",
            f"127.0.0.1:{port}@evil.example",
        ]]
        rows += [(request("POST", self.panel.path("api/write"), f"evil.example:{port}",
                          [f"Origin: http://evil.example:{port}"], OPEN_TRAY.encode()), 403)]
        rows += [(request("GET", self.panel.path(), host), 200) for host in [f"127.0.0.1:{port}", f"[::1]:{port}"]]
        self.check_rows(rows)

    def test_a_write_needs_post_from_the_panels_own_origin(self):
        port, host = self.panel.port, self.panel.host
        write = self.panel.path("api/write")
        foreign = [None, "http://evil.example", f"http://evil.example:{port}", "null", f"https://{host}",
                   f"http://127.0.0.1:{port + 1}", f"http://localhost:{port}", f"{self.origin}/", f"{self.origin}.x"]
        rows = [(request("POST", write, host, [f"Origin: {origin}"] if origin is not None else [],
                         OPEN_TRAY.encode()), 403) for origin in foreign]
        # A GET (or any method but POST) never writes, whatever it carries.
        rows += [(request(method, write, host, [f"Origin: {self.origin}"]), 405)
                 for method in ["GET", "HEAD", "PUT", "DELETE", "OPTIONS"]]
        rows += [(request("GET", write + "?kind=binary-out&channel=0&value=1", host, [f"Origin: {self.origin}"]),
                  404)]
        self.check_rows(rows)
        # The same write from the panel's own origin reaches the library.
        status, answer = exchange(port, request("POST", write, host, [f"Origin: {self.origin}"], OPEN_TRAY.encode()))
        self.assertEqual(status, 200, answer)
        self.assertEqual(self.tray_commands(), ["open"])

    def test_writes_the_library_cannot_take_are_refused_unsent(self):
        host, write = self.panel.host, self.panel.path("api/write")
        bodies = ['{"kind": "binary-out", "channel": "2147483648", "value": "1"}',
                  '{"kind": "binary-out", "channel": "0", "value": "1.0"}',
                  '{"kind": "analog-out", "channel": "0", "value": "1e400"}',
                  '{"kind": "analog-out", "channel": "0", "value": "abc"}',
                  '{"kind": "analog-in", "channel": "0", "value": "1"}',
                  '{"kind": "binary-out", "channel": 0, "value": 1}', "not json", "{}"]
        self.check_rows([(request("POST", write, host, [f"Origin: {self.origin}"], body.encode()), 400)
                         for body in bodies])

    def test_only_the_panels_own_files_are_served(self):
        host, token = self.panel.host, self.panel.token
        outside = ["../etc/passwd", "%2e%2e/etc/passwd", "%2E%2E%2Fetc%2Fpasswd", "..%2fetc%2fpasswd",
                   "..%5c..%5cwindows", "panel.js/..", "./panel.js", "/panel.js", "panel.js/", "PANEL.JS",
                   "panel.js%00", "panel.js?x=1", "api/", "api", "api/inputs/", "index.html", "CMakeLists.txt",
                   "panel.cpp", "%70anel.js", "..", "."]
        rows = [(request("GET", f"/{token}/{rest}", host), 404) for rest in outside]
        rows += [(request("GET", f"/{token}/{name}", host), 200)
                 for name in ["", "panel.js", "panel.css", "dygraph.min.js", "dygraph.min.css", "api/apparatus"]]
        self.check_rows(rows)

    def test_requests_are_bounded(self):
        host, path = self.panel.host, self.panel.path()
        many = [f"X-Filler-{i}: {i}" for i in range(HEADER_COUNT + 1)]
        rows = [(request("GET", path, host, [f"X-Huge: {'a' * (HEADER_BYTES * 2)}"]), 431),
                (request("GET", path, host, [f"X-Huge: {'a' * (1024 * 1024)}"]), 431),
                (request("GET", path, host, many), 431),
                (request("GET", "/" + "a" * (HEADER_BYTES * 2), host), 431),
                (request("POST", self.panel.path("api/write"), host, [f"Origin: {self.origin}"], b"x" * 4096), 413),
                (b"NOT HTTP AT ALL\r\n\r\n", None),
                (request("GET", path, host, many[:HEADER_COUNT - 4]), 200)]
        self.check_rows(rows)

    def test_a_client_that_sends_nothing_cannot_hold_the_panel(self):
        host, path = self.panel.host, self.panel.path("api/inputs")
        silent = socket.create_connection(("127.0.0.1", self.panel.port))
        dripping = socket.create_connection(("127.0.0.1", self.panel.port))
        opened = time.monotonic()
        # Meanwhile another client is answered at once.
        status, answer = exchange(self.panel.port, request("GET", path, host), timeout=REQUEST_DEADLINE - 1)
        print(f"beside a silent client: {status}")
        self.assertEqual(status, 200, answer)
        # The silent one is cut off after the deadline, as is one that sends a
        # byte now and then (its request never ends).
        for byte in request("GET", path, host)[:-2]:
            if time.monotonic() - opened > REQUEST_DEADLINE + 3:
                break
            try:
                dripping.send(bytes([byte]))
            except OSError:
                break
            time.sleep(0.25)
        for name, connection in [("silent", silent), ("dripping", dripping)]:
            connection.settimeout(REQUEST_DEADLINE + 5)
            try:
                data = connection.recv(1024)
            except ConnectionResetError:
                data = b""
            held = time.monotonic() - opened
            print(f"{name} client closed after {held:.1f} s with {data!r}")
            with self.subTest(client=name):
                self.assertEqual(data, b"")
                self.assertLess(held, REQUEST_DEADLINE + 4)
            connection.close()

    def test_connections_are_bounded_and_the_panel_recovers(self):
        host, path = self.panel.host, self.panel.path("api/inputs")
        idle = [socket.create_connection(("127.0.0.1", self.panel.port)) for _ in range(CONNECTIONS * 2)]
        for connection in idle:
            connection.setblocking(False)
        # Past the bound, connections are closed at once: well before the
        # deadline that would close the others (a loaded machine may take a
        # moment to accept them all).
        closed = set()
        opened = time.monotonic()
        while len(closed) < len(idle) - CONNECTIONS and time.monotonic() - opened < REQUEST_DEADLINE / 2:
            for index, connection in enumerate(idle):
                try:
                    if index not in closed and connection.recv(1) == b"":
                        closed.add(index)
                except BlockingIOError:
                    pass
                except ConnectionResetError:
                    closed.add(index)
            time.sleep(0.05)
        closed_at_once = len(closed)
        print(f"{len(idle)} idle connections, {closed_at_once} closed within "
              f"{time.monotonic() - opened:.2f} s")
        self.assertGreaterEqual(closed_at_once, len(idle) - CONNECTIONS)
        time.sleep(REQUEST_DEADLINE + 1)
        status, answer = exchange(self.panel.port, request("GET", path, host))
        print(f"after the idle ones timed out: {status}")
        self.assertEqual(status, 200, answer)
        for connection in idle:
            connection.close()

    def test_nothing_listens_beyond_loopback(self):
        port = self.panel.port
        listening = subprocess.run(["ss", "-Hltn"], capture_output=True, text=True, check=True).stdout
        addresses = [line.split()[3] for line in listening.splitlines() if line.split()[3].endswith(f":{port}")]
        print(f"listening on port {port}: {addresses}")
        self.assertIn(f"127.0.0.1:{port}", addresses)
        for address in addresses:
            with self.subTest(address=address):
                self.assertIn(address, [f"127.0.0.1:{port}", f"[::1]:{port}"])
        if not has_ipv6_loopback():
            self.skipTest("this machine has no IPv6 loopback: the ::1 listener and a request over it are not tried")
        self.assertIn(f"[::1]:{port}", addresses)

    def test_a_request_over_ipv6_loopback_is_answered(self):
        if not has_ipv6_loopback():
            self.skipTest("this machine has no IPv6 loopback: no request over ::1 is tried")
        rows = [(f"[::1]:{self.panel.port}", 200), (self.panel.host, 200), ("evil.example", 403)]
        for index, (host, expected) in enumerate(rows):
            status, answer = exchange(self.panel.port, request("GET", self.panel.path("api/inputs"), host),
                                      address="::1")
            print(f"row {index}: over ::1 with Host {host} -> {status}")
            with self.subTest(row=index, host=host):
                self.assertEqual(status, expected, answer[:300])

    @unittest.skipIf(os.environ.get("REDIVU_PROBE_RUNNER"), "the descriptor limit is set on the Linux probe only")
    def test_out_of_descriptors_the_panel_waits_between_accepts_and_recovers(self):
        # A panel allowed so few descriptors that accepting the 12 waiting
        # clients fails (EMFILE) while they stay queued: accepting again at
        # once would spin a processor; the panel waits between tries.
        self.panel.stop()
        self.panel = PanelProcess(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], descriptor_limit=DESCRIPTOR_LIMIT)
        clients = [socket.create_connection(("127.0.0.1", self.panel.port)) for _ in range(DESCRIPTOR_LIMIT + 12)]
        try:
            time.sleep(0.5)  # the panel has taken what it can
            start_cpu, start = processor_seconds(self.panel.process.pid), time.monotonic()
            time.sleep(2)
            used = processor_seconds(self.panel.process.pid) - start_cpu
            elapsed = time.monotonic() - start
            print(f"descriptor limit {DESCRIPTOR_LIMIT}, {len(clients)} idle clients: "
                  f"{used:.2f} s of processor time in {elapsed:.1f} s")
            self.assertLess(used, 0.25 * elapsed)
        finally:
            for client in clients:
                client.close()
        # Once those clients have gone, the next one is answered.
        deadline = time.monotonic() + REQUEST_DEADLINE + 5
        status, answer = None, b""
        while time.monotonic() < deadline:
            try:
                status, answer = exchange(self.panel.port, request("GET", self.panel.path("api/inputs"),
                                                                   self.panel.host), timeout=2)
            except OSError:
                status = None
            if status == 200:
                break
            time.sleep(0.2)
        print(f"after the idle clients left: {status}")
        self.assertEqual(status, 200, answer[:300])


class PanelProcessTest(unittest.TestCase):
    def test_a_given_port_is_taken_on_loopback_only(self):
        with socket.socket() as probe_socket:
            probe_socket.bind(("127.0.0.1", 0))
            port = probe_socket.getsockname()[1]
        with PanelProcess(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], "--port", str(port)) as panel:
            listening = subprocess.run(["ss", "-Hltn"], capture_output=True, text=True, check=True).stdout
            addresses = sorted(line.split()[3] for line in listening.splitlines()
                               if line.split()[3].endswith(f":{port}"))
            print(f"--port {port}: {panel.url} listening on {addresses}")
            self.assertEqual(panel.port, port)
            self.assertTrue(set(addresses) <= {f"127.0.0.1:{port}", f"[::1]:{port}"} and addresses, addresses)

    @unittest.skipIf(os.environ.get("REDIVU_PROBE_RUNNER"), "a file name of any bytes is a Linux one")
    def test_a_library_path_that_is_not_utf8_is_shown_and_the_panel_goes_on(self):
        with tempfile.TemporaryDirectory() as folder:
            odd = os.path.join(os.fsencode(folder), b"lib\xff\xfeprobe.so")
            with open(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], "rb") as source, open(odd, "wb") as copy:
                copy.write(source.read())
            with PanelProcess(os.fsdecode(odd)) as panel:
                rows = []
                for rest in ["api/apparatus", "api/inputs", "api/apparatus"]:
                    status, answer = exchange(panel.port, request("GET", panel.path(rest), panel.host))
                    rows.append((rest, status, answer))
                alive = panel.process.poll() is None
        print(f"library {os.fsdecode(odd)!r}: {[(rest, status) for rest, status, _ in rows]}, "
              f"still running: {alive}")
        for index, (rest, status, answer) in enumerate(rows):
            with self.subTest(row=index, path=rest):
                self.assertEqual(status, 200, answer[:300])
        self.assertEqual(rows[0][1], 200)
        apparatus = json.loads(rows[0][2].partition(b"\r\n\r\n")[2])
        print(f"shown as {apparatus['library']!r}")
        self.assertTrue(apparatus["library"].endswith("/lib\ufffd\ufffdprobe.so"), apparatus["library"])
        self.assertTrue(alive)

    def test_on_port_80_the_browsers_port_less_host_and_origin_are_accepted(self):
        try:
            with socket.socket() as taken, socket.socket(socket.AF_INET6) as taken6:
                taken.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                taken.bind(("127.0.0.1", 80))
                if has_ipv6_loopback():
                    taken6.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                    taken6.bind(("::1", 80))
        except OSError as error:
            self.skipTest(f"port 80 of the loopback addresses cannot be taken here: {error}")
        with PanelProcess(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], "--port", "80") as panel:
            write = panel.path("api/write")
            rows = [(request("GET", panel.path(), "127.0.0.1"), 200),
                    (request("GET", panel.path(), "127.0.0.1:80"), 200),
                    (request("GET", panel.path(), "localhost"), 403),
                    (request("POST", write, "127.0.0.1", ["Origin: http://evil.example"], OPEN_TRAY.encode()), 403),
                    (request("POST", write, "127.0.0.1", ["Origin: http://127.0.0.1"], OPEN_TRAY.encode()), 200)]
            for index, (raw, expected) in enumerate(rows):
                status, answer = exchange(80, raw)
                shown = raw.split(b"\r\n")[1:3]
                print(f"--port 80, row {index}: {shown} -> {status}")
                with self.subTest(row=index):
                    self.assertEqual(status, expected, answer[:300])

    def test_the_token_is_new_and_long_each_time(self):
        library = os.environ["REDIVU_TRAY_RECORDING_LIBRARY"]
        with PanelProcess(library) as first, PanelProcess(library) as second:
            tokens = [first.token, second.token]
        print(f"tokens: {tokens}")
        for token in tokens:
            self.assertRegex(token, r"^[0-9a-f]{64}$")  # 256 bits
        self.assertNotEqual(tokens[0], tokens[1])

    @unittest.skipIf(os.environ.get("REDIVU_PROBE_RUNNER"), "POSIX signals reach the Linux probe only")
    def test_ctrl_c_or_a_closed_terminal_stops_it_cleanly(self):
        library = os.environ["REDIVU_TRAY_RECORDING_LIBRARY"]
        for index, stop_signal in enumerate([signal.SIGINT, signal.SIGHUP, signal.SIGTERM]):
            panel = PanelProcess(library)
            status, output = panel.stop(stop_signal)
            print(f"row {index}: {stop_signal.name} -> exit {status}, {output!r}")
            with self.subTest(row=index, signal=stop_signal.name):
                self.assertEqual(status, 0)
                self.assertIn("redivu-probe panel: stopped", output)

    @unittest.skipIf(os.environ.get("REDIVU_PROBE_RUNNER"), "xdg-open is the Linux probe's browser opener")
    def test_the_browser_is_opened_at_the_address_without_waiting_or_sharing_the_port(self):
        library = os.environ["REDIVU_TRAY_RECORDING_LIBRARY"]
        with tempfile.TemporaryDirectory() as folder:
            opened = os.path.join(folder, "opened")
            opener = os.path.join(folder, "xdg-open")
            # A browser that stays open for longer than the panel runs.
            with open(opener, "w", encoding="ascii") as script:
                script.write(f'#!/bin/sh\necho $$ > {opened}.pid\necho "$1" > {opened}.part && mv {opened}.part {opened}\n'
                             'exec sleep 30\n')
            os.chmod(opener, 0o755)
            environment = dict(os.environ, PATH=folder + os.pathsep + os.environ["PATH"])
            panel = PanelProcess(library, open_browser=True, environment=environment)
            deadline = time.monotonic() + 10
            while not os.path.exists(opened) and time.monotonic() < deadline:
                time.sleep(0.1)
            with open(opened, encoding="ascii") as received:
                address = received.read().strip()
            status, answer = exchange(panel.port, request("GET", panel.path(), panel.host))
            exit_status, _ = panel.stop()
            listening = subprocess.run(["ss", "-Hltn"], capture_output=True, text=True, check=True).stdout
            still_bound = [line for line in listening.splitlines() if line.split()[3].endswith(f":{panel.port}")]
            with open(opened + ".pid", encoding="ascii") as pid:
                os.kill(int(pid.read()), signal.SIGTERM)  # the stand-in browser
            print(f"opener given {address!r}; page {status}; probe exit {exit_status}; "
                  f"still listening after it stopped: {still_bound}")
            self.assertEqual(address, panel.url)
            self.assertEqual(status, 200, answer)
            self.assertEqual(exit_status, 0)
            self.assertEqual(still_bound, [])

    @unittest.skipIf(os.environ.get("REDIVU_PROBE_RUNNER"), "xdg-open is the Linux probe's browser opener")
    def test_without_an_opener_the_address_is_still_served(self):
        with tempfile.TemporaryDirectory() as empty:
            environment = dict(os.environ, PATH=empty)
            panel = PanelProcess(os.environ["REDIVU_TRAY_RECORDING_LIBRARY"], open_browser=True,
                                 environment=environment)
            status, answer = exchange(panel.port, request("GET", panel.path(), panel.host))
            panel.process.send_signal(signal.SIGINT)
            _, errors = panel.process.communicate(timeout=20)
        print(f"page {status}; stderr {errors!r}")
        self.assertEqual(status, 200, answer)
        self.assertIn(b"no browser could be opened; open the address above", errors)
