"""The panel request fuzzer's seed corpus: every request of the security
tests' tables (test_probe_panel_security.py), made for a panel at port 8765
and at port 80 with the fuzzer's token, one file each, and two requests on
one connection.

    python3 panel_request_seeds.py FOLDER"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.dirname(HERE), os.path.join(os.path.dirname(os.path.dirname(HERE)), "support", "fakes")]
import test_probe_panel_security as security  # noqa: E402

# fuzz_panel_requests.cpp: kToken.
TOKEN = "0123456789abcdef" * 4
# Larger requests (the 1 MiB header) are left out: past the 8 KiB header
# bound the 16 KiB ones are refused the same way.
LARGEST_SEED = 20000


class StandInPanel:
    """What the tables ask of a running panel."""
    def __init__(self, host, port):
        self.token, self.host, self.port = TOKEN, host, port

    def path(self, rest=""):
        return f"/{self.token}/{rest}"


def main(folder):
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.unlink(os.path.join(folder, old))
    panels = {"8765": StandInPanel("127.0.0.1:8765", 8765), "80": StandInPanel("127.0.0.1", 80)}
    written = 0
    for port, panel in panels.items():
        rows = [(name, raw) for name, table in security.REQUEST_TABLES.items() for raw, _ in table(panel)]
        rows.append(("own_origin_write", security.own_origin_write(panel)))
        # Two requests on one connection kept open: a read, then the write.
        kept_open = security.request("GET", panel.path("api/inputs"), panel.host).replace(b"Connection: close\r\n", b"")
        rows.append(("kept_open", kept_open + security.own_origin_write(panel)))
        for index, (name, raw) in enumerate(rows):
            if len(raw) > LARGEST_SEED:
                continue
            with open(os.path.join(folder, f"{name}_{port}_{index:03}"), "wb") as seed:
                seed.write(raw)
            written += 1
    print(f"{written} seeds in {folder}")


if __name__ == "__main__":
    main(sys.argv[1])
