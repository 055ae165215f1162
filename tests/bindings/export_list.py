"""exports/redivu_syst_Kv.exports, the one list of the library's exports, read
for the tests that check the bindings' own tables against it."""
import collections
import os

Export = collections.namedtuple("Export", "ordinal name family convention result parameters")


def load(path=None):
    """[Export] in the file's order."""
    rows = []
    with open(path or os.environ["REDIVU_EXPORT_LIST"], encoding="ascii") as listing:
        for line in listing:
            words = line.split("#", 1)[0].split()
            if words:
                ordinal, name, family, convention, result, *parameters = words
                rows.append(Export(int(ordinal), name, family, convention, result, tuple(parameters)))
    return rows
