"""Running the outside tools the checks read: their output, as they print it."""
import shutil
import subprocess


def run(*command: str) -> str:
    """The standard output of a command that must exist and succeed."""
    if shutil.which(command[0]) is None:
        raise SystemExit(f"{command[0]} is not installed (tools/debian-packages.txt lists its package)")
    result = subprocess.run(command, capture_output=True, text=True, errors="replace", check=False)
    if result.returncode != 0 and not result.stdout:
        raise SystemExit(f"{' '.join(command)} failed: {result.stderr.strip()}")
    return result.stdout

