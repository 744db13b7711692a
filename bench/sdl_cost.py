#!/usr/bin/env python3
"""What playing a disc costs: the player itself (the SDL host under Xvfb, the
face ticking, SDL's dummy audio device) playing a disc image, and beside it at
the same time mpv playing the same samples as a WAV to its null output, both
measured over the same SECONDS; then the player idle with the disc stopped.
Prints the processor time of each, their ratio, the wake-ups a second of each
(every thread's context switches), the player's peak resident size, the idle
share of a core and the machine's load at the start and the end.

Usage: bench/sdl_cost.py [SECONDS] [--desktop native|virtual]
Needs a build in build/ (scripts/test makes one), Xvfb, sox and mpv.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PLAYER = os.path.join(ROOT, "build", "player", "tamboro")


def ticks(pid):
    """User and system time of a running process, in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def make_image(folder, seconds):
    wav = os.path.join(folder, "disc.wav")
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer", wav,
                    "synth", str(seconds + 10), "sine", "440", "sine", "660", "vol", "0.3"], check=True)
    subprocess.run(["sox", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L",
                    os.path.join(folder, "disc.bin")], check=True)
    with open(os.path.join(folder, "disc.cue"), "w") as f:
        f.write('FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n')
    return wav


def start_x(folder):
    for n in range(700 + os.getpid() % 100, 1000):
        if os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        x = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            time.sleep(0.05)
            if subprocess.run(["xdpyinfo", "-display", f":{n}"], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return x, f":{n}"
            if x.poll() is not None:
                break
        x.kill()
    sys.exit("no X display could be started")


def wakeups(pid):
    """Context switches of every thread of a running process so far: each
    one is the process going to sleep and being woken again."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def plays_audio(pid):
    """Whether the process has SDL's audio thread: its device is open, so a
    play has started (a figure of a player that found no disc, or did not
    start, is no figure of playing)."""
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                if f.read().startswith("SDLAudio"):
                    return True
    except OSError:
        pass
    return False


def start_player(folder, display, desktop, play):
    prefix = os.path.join(folder, "prefix-play" if play else "prefix-idle")
    os.makedirs(os.path.join(prefix, "drive_c", "WINDOWS"), exist_ok=True)
    with open(os.path.join(prefix, "drive_c", "WINDOWS", "tamboro.ini"), "w") as f:
        f.write(f"[OPTIONS]\r\nstartplay={1 if play else 0}\r\n")
    env = dict(os.environ, DISPLAY=display, TAMBORO_ROOT=prefix, TAMBORO_HOST="sdl",
               TAMBORO_DESKTOP=desktop, TAMBORO_CDROM="image:" + os.path.join(folder, "disc.cue"),
               SDL_AUDIODRIVER="dummy")
    for name in ("TAMBORO_SCRIPT", "TAMBORO_AUDIO", "AUDIODEV"):
        env.pop(name, None)
    return subprocess.Popen([PLAYER], env=env, stderr=subprocess.DEVNULL)


def start_mpv(wav, seconds):
    return subprocess.Popen(["mpv", "--no-config", "--no-video", "--ao=null", "--really-quiet",
                             f"--length={seconds}", wav], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure(processes, seconds):
    """Processor seconds, wake-ups a second and peak resident KiB of each
    process over the same `seconds` of the clock."""
    before = [(ticks(p.pid), wakeups(p.pid)) for p in processes]
    time.sleep(seconds)
    after = [(ticks(p.pid), wakeups(p.pid), peak_kib(p.pid)) for p in processes]
    return [(a[0] - b[0], (a[1] - b[1]) / seconds, a[2]) for a, b in zip(after, before)]


def stop(p):
    p.terminate()
    try:
        p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def main():
    args = sys.argv[1:]
    desktop = "native"
    if "--desktop" in args:
        i = args.index("--desktop")
        desktop = args[i + 1]
        del args[i:i + 2]
    seconds = int(args[0]) if args else 60
    for tool in ("Xvfb", "xdpyinfo", "sox"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    if not shutil.which("mpv"):
        sys.exit("mpv is missing (scripts/deps.sh installs it): nothing to measure the player beside")
    if not os.access(PLAYER, os.X_OK):
        sys.exit(f"no player at {PLAYER}: run scripts/test first")
    folder = tempfile.mkdtemp(prefix="tamboro-cost-")
    x = None
    try:
        warmup = 2  # start-up, first paint, the disc found and playing
        wav = make_image(folder, seconds + warmup)
        x, display = start_x(folder)
        load = os.getloadavg()
        # The player and mpv at once, measured over the same seconds.
        player = start_player(folder, display, desktop, True)
        mpv = start_mpv(wav, seconds + warmup + 5)
        time.sleep(warmup)
        (ours, ours_wake, peak), (theirs, theirs_wake, _) = measure([player, mpv], seconds)
        playing = plays_audio(player.pid)
        load_end = os.getloadavg()
        stop(mpv)
        stop(player)
        # Then the player alone, its disc stopped.
        idle_seconds = min(seconds, 30)
        idler = start_player(folder, display, desktop, False)
        time.sleep(warmup)
        ((idle, idle_wake, _),) = measure([idler], idle_seconds)
        stop(idler)
        print(f"desktop: {desktop}; {seconds} s of play, player and mpv side by side; load average "
              f"{load[0]:.2f} at the start, {load_end[0]:.2f} at the end, on {os.cpu_count()} cores")
        if not playing:
            print("the player was not playing (no audio device open): the figures below are not of a play")
        ratio = ours / theirs if theirs else float("inf")
        print(f"player playing (SDL host under Xvfb, SDL's dummy audio): {ours:.2f} CPU-s, "
              f"{ours_wake:.1f} wake-ups/s, peak resident {peak / 1024:.1f} MB")
        print(f"mpv --no-config --no-video --ao=null:                 {theirs:.2f} CPU-s, {theirs_wake:.1f} wake-ups/s")
        print(f"ratio player/mpv: {ratio:.3f}   (goal: at most 0.15; wake-ups at most 25/s; at most 20 MB)")
        print(f"player idle, disc stopped: {100 * idle / idle_seconds:.3f} % of a core, "
              f"{idle_wake:.1f} wake-ups/s over {idle_seconds} s")
    finally:
        if x:
            x.terminate()
            x.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
