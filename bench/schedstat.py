"""A process's processor time, every thread, from schedstat."""
import os


def processor_seconds(pid):
    """Seconds of processor time the process's threads have taken so far."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                total += int(schedstat.read().split()[0])
        except FileNotFoundError:  # a thread that ended meanwhile
            pass
    return total / 1e9
