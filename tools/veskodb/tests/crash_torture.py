#!/usr/bin/env python3
"""Crash torture: writers (imports, deletes, undeletes) and readers run on one database at
once; the driver kills a random one of them with SIGKILL at a random moment, then runs
'veskodb check' and compares the database with what the writers had acknowledged.

    crash_torture.py VESKODB WORKDIR [--kills N] [--seed S]

Each import brings a batch of records that carry its name; a batch must be there whole
when its import was acknowledged, and whole or not at all when it was killed. Each MFN of
the first records belongs to one writer that deletes and undeletes it in turn; after each
round the record must be in the state of its last acknowledged change (or of the change
killed after it). The seed is printed, so that a failing run can be repeated. The last
line counts the kills, the checks that passed and the acknowledged writes found lost."""
import argparse
import os
import random
import re
import signal
import subprocess
import sys
import time

BASE_RECORDS = 40
BATCH = 5


def run(veskodb, *args):
    return subprocess.run([veskodb, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("veskodb")
    parser.add_argument("workdir")
    parser.add_argument("--kills", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print(f"crash torture: seed {seed}, {args.kills} kills", flush=True)
    rng = random.Random(seed)
    os.makedirs(args.workdir, exist_ok=True)
    db = os.path.join(args.workdir, "torture")
    for ext in (".mst", ".xrf"):
        if os.path.exists(db + ext):
            os.remove(db + ext)
    veskodb = args.veskodb

    def batch_file(name):
        path = os.path.join(args.workdir, name + ".txt")
        with open(path, "w", encoding="utf-8") as f:
            for i in range(BATCH):
                f.write(f"<1000>0</1000>\n<10>{name} {i}</10>\n<20>{'z' * rng.randrange(1, 3000)}</20>\n")
        return path

    assert run(veskodb, "create", db).returncode == 0
    for _ in range(BASE_RECORDS // BATCH):
        assert run(veskodb, "import", db, batch_file("base")).returncode == 0

    acknowledged, killed = set(), set()      # batches
    deleted = {}                              # MFN -> set of states allowed now
    batches = 0
    failures = []
    checks_passed = 0
    lost = 0                                  # acknowledged writes not found

    def start(kind):
        nonlocal batches
        if kind == "import":
            batches += 1
            name = f"batch{batches}"
            return name, subprocess.Popen([veskodb, "import", db, batch_file(name)],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if kind == "read":
            return None, subprocess.Popen([veskodb, "dump", db], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        mfn = rng.randrange(1, BASE_RECORDS + 1)
        return (kind, mfn), subprocess.Popen([veskodb, kind, db, str(mfn)],
                                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    for round_number in range(1, args.kills + 1):
        # Changes of one MFN never run at once: each round's deleters take distinct MFNs.
        jobs = [start("import"), start("import"), start(rng.choice(["delete", "undelete"])), start("read")]
        time.sleep(rng.uniform(0.0, 0.15))
        victim = rng.randrange(len(jobs) - 1)  # a writer
        jobs[victim][1].send_signal(signal.SIGKILL)
        for index, (what, process) in enumerate(jobs):
            process.wait()
            was_killed = index == victim and process.returncode == -signal.SIGKILL
            if what is None:
                if process.returncode not in (0, -signal.SIGKILL):
                    err = process.stderr.read()
                    if "cannot be read" in err:
                        failures.append(f"round {round_number}: a reader saw a damaged record: {err.strip()}")
                continue
            if isinstance(what, str):
                (killed if was_killed else acknowledged if process.returncode == 0 else set()).add(what)
                continue
            kind, mfn = what
            state = kind == "delete"
            if was_killed:
                deleted[mfn] = deleted.get(mfn, {False}) | {state}
            elif process.returncode == 0:
                deleted[mfn] = {state}
        check = run(veskodb, "check", db)
        if check.returncode != 0:
            failures.append(f"round {round_number}: check found faults:\n{check.stdout}{check.stderr}")
            break
        checks_passed += 1
        if round_number % 10 == 0 or round_number == args.kills:
            dump = run(veskodb, "dump", db)
            marked = {int(m) for m in re.findall(r"MFN (\d+) is marked deleted", dump.stderr)}
            # The records of each batch, counted in one pass over the dump.
            found = {}
            for name, i in re.findall(r"<10>(\S+) (\d+)</10>", dump.stdout):
                if int(i) < BATCH:
                    found[name] = found.get(name, 0) + 1
            for name in acknowledged | killed:
                count = found.get(name, 0)
                if count != BATCH and (name in acknowledged or count != 0):
                    failures.append(f"round {round_number}: {name} has {count} of its {BATCH} records")
                    lost += name in acknowledged
            for mfn, allowed in deleted.items():
                is_deleted = mfn in marked
                if is_deleted not in allowed:
                    failures.append(f"round {round_number}: MFN {mfn} is {'deleted' if is_deleted else 'active'}")
                    lost += 1
            # Each round's state of a killed change is settled by the database itself.
            for mfn in deleted:
                deleted[mfn] = {mfn in marked}
        if failures:
            break
        if round_number % 100 == 0:
            print(f"crash torture: {round_number} kills so far, {checks_passed} checks passed, {lost} acknowledged "
                  f"writes lost", flush=True)
    for failure in failures:
        print(failure)
    print(f"crash torture: {round_number} kills, {checks_passed} checks passed, {len(acknowledged)} imports "
          f"acknowledged, {lost} acknowledged writes lost, seed {seed}: {'FAILED' if failures else 'passed'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
