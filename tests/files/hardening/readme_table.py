"""The hardening tables of README.md, read as the suite's expectations.

Under the heading "## Hardening", each table has one row per shipped file
(its path under dist/ in backticks in the first column) and one column per
protection. A cell starts with "yes", "no" or "n/a"; what follows is the
reason, for the reader. The last column, "shown by", is for the reader too.
"""
from dataclasses import dataclass
import re

HEADING = "## Hardening"
VERDICTS = ("yes", "no", "n/a")
READER_COLUMNS = {"shown by"}


@dataclass
class Cell:
    column: str
    verdict: str  # one of VERDICTS
    text: str


@dataclass
class Row:
    file: str  # path under dist/
    cells: list


def _split(line: str) -> list:
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def read_rows(readme_path: str) -> list:
    """Every row of every table in the Hardening section, in order."""
    with open(readme_path, encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    try:
        start = lines.index(HEADING)
    except ValueError as missing:
        raise SystemExit(f"{readme_path}: no '{HEADING}' section") from missing
    rows = []
    header = None
    for line in lines[start + 1 :]:
        if line.startswith("## "):
            break
        if not line.startswith("|"):
            header = None
            continue
        cells = _split(line)
        if header is None:
            header = [cell.lower() for cell in cells]
            continue
        if all(re.fullmatch(r":?-+:?", cell) for cell in cells):
            continue
        file_match = re.fullmatch(r"`([^`]+)`", cells[0])
        if not file_match:
            raise SystemExit(f"{readme_path}: a hardening row without a file in backticks: {line}")
        row = Row(file_match.group(1), [])
        for column, cell in zip(header[1:], cells[1:]):
            if column in READER_COLUMNS:
                continue
            starts = re.match(r"^(yes|no|n/a)(?=$|[\s:,(])", cell)
            verdict = starts.group(1) if starts else None
            if verdict is None:
                raise SystemExit(f"{readme_path}: {row.file}, '{column}': '{cell}' starts with none of {VERDICTS}")
            row.cells.append(Cell(column, verdict, cell))
        rows.append(row)
    if not rows:
        raise SystemExit(f"{readme_path}: the '{HEADING}' section has no table rows")
    return rows
