"""A `redivu-probe panel` started for a test: its printed address read from
its first line, stopped with an interrupt as a user's Ctrl-C does.

Environment: REDIVU_PROBE (the program) and REDIVU_PROBE_RUNNER (empty, or the
Wine loader that runs it)."""
import os
import resource
import select
import signal
import subprocess
import time
import urllib.parse

# Wine may take a while to start a program in a fresh prefix.
START_TIMEOUT = 120
STOP_TIMEOUT = 20


class PanelProcess:
    def __init__(self, library, *extra_arguments, open_browser=False, environment=None, descriptor_limit=None,
                 working_directory=None):
        """descriptor_limit: the most files the probe may open (RLIMIT_NOFILE,
        Linux); working_directory: where it starts (a relative LIBRARY is
        read from there)."""
        runner = os.environ.get("REDIVU_PROBE_RUNNER", "")
        command = ([runner] if runner else []) + [os.environ["REDIVU_PROBE"], "panel",
                                                  *([] if open_browser else ["--no-browser"]),
                                                  *extra_arguments, library]
        def limit_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (descriptor_limit, descriptor_limit))

        self.process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment,
                                        cwd=working_directory,
                                        preexec_fn=limit_descriptors if descriptor_limit else None)
        self.first_line = self._read_line(START_TIMEOUT)
        self.url = self.first_line.strip()
        parts = urllib.parse.urlsplit(self.url)
        if parts.scheme != "http" or not parts.port:
            self.process.kill()
            _, errors = self.process.communicate()
            raise AssertionError(f"the panel printed no address: {self.first_line!r}, stderr {errors!r}")
        self.host = parts.netloc
        self.port = parts.port
        self.token = parts.path.strip("/")

    def _read_line(self, timeout):
        line = b""
        deadline = time.monotonic() + timeout
        while not line.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([self.process.stdout], [], [], remaining)[0]:
                break
            byte = os.read(self.process.stdout.fileno(), 1)
            if not byte:
                break
            line += byte
        return line.decode("utf-8", "replace")

    def path(self, rest=""):
        return f"/{self.token}/{rest}"

    def stop(self, stop_signal=signal.SIGINT):
        """Sends `stop_signal` and returns (exit status, the rest of standard output)."""
        if self.process.poll() is None:
            self.process.send_signal(stop_signal)
        try:
            output, _ = self.process.communicate(timeout=STOP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            output, _ = self.process.communicate()
            return None, output.decode("utf-8", "replace")
        return self.process.returncode, output.decode("utf-8", "replace")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
