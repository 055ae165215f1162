"""A wheel made from one row of a fault table, for the tests that show a check catches it."""

import os
import shutil

import python_wheel


def stage(folder, index, source, name, platforms, change, version):
    """Writes the wheel of row `index` in a folder of its own: `source` copied in
    as `name`, tagged for `platforms`, then altered by `change` (if any).
    Returns the wheel's path and its folder."""
    row_folder = os.path.join(folder, str(index))
    os.makedirs(row_folder)
    shutil.copyfile(source, os.path.join(row_folder, name))
    wheel = python_wheel.write_wheel(row_folder, version, platforms, os.path.join(row_folder, name))
    if change:
        change(wheel)
    return wheel, row_folder
