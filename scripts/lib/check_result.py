"""How every check of the downloads ends: each fault on a line of its own, named by the check, and
a failing exit; or, where there is none, the one line that says what held."""

import sys


def finish(check, faults, held):
    for fault in faults:
        print(f"{check}: {fault}")
    if faults:
        sys.exit(1)
    print(held)
