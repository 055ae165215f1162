"""The tray commands the recording library writes: each test gets a fresh log
file, named to the library through REDIVU_TRAY_LOG, so no test drives a tray."""
import os
import tempfile


class TrayLogMixin:
    def setUp(self):
        handle, self.tray_log = tempfile.mkstemp(prefix="redivu-tray-")
        os.close(handle)
        os.environ["REDIVU_TRAY_LOG"] = self.tray_log

    def tearDown(self):
        os.unlink(self.tray_log)

    def tray_commands(self):
        with open(self.tray_log, encoding="ascii") as log:
            return log.read().split()
