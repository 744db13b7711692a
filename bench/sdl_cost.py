#!/usr/bin/env python3
"""What the SDL host costs: the player playing a disc image for SECONDS under
Xvfb, beside mpv playing the same samples as a WAV to a null sink, in one run;
then the player idle with the disc stopped. Prints the processor time of each,
their ratio, the idle share of a core, the player's peak resident size and the
machine's load.

Usage: bench/sdl_cost.py [SECONDS] [--desktop native|virtual]
Needs a build in build/ (scripts/test makes one), Xvfb, sox and mpv.
"""
import os
import resource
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


def run_player(folder, display, desktop, play, seconds):
    prefix = os.path.join(folder, "prefix-play" if play else "prefix-idle")
    os.makedirs(os.path.join(prefix, "drive_c", "WINDOWS"), exist_ok=True)
    with open(os.path.join(prefix, "drive_c", "WINDOWS", "tamboro.ini"), "w") as f:
        f.write(f"[OPTIONS]\r\nstartplay={1 if play else 0}\r\n")
    env = dict(os.environ, DISPLAY=display, TAMBORO_ROOT=prefix, TAMBORO_HOST="sdl",
               TAMBORO_DESKTOP=desktop, TAMBORO_CDROM="image:" + os.path.join(folder, "disc.cue"),
               SDL_AUDIODRIVER="dummy")
    env.pop("TAMBORO_SCRIPT", None)
    p = subprocess.Popen([PLAYER], env=env, stderr=subprocess.PIPE)
    time.sleep(2)  # start-up, first paint, the disc found and playing
    before = ticks(p.pid)
    time.sleep(seconds)
    used = ticks(p.pid) - before
    peak = peak_kib(p.pid)
    p.terminate()
    try:
        p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
    return used, peak


def run_mpv(wav, seconds):
    start = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(["mpv", "--no-config", "--no-video", "--ao=null", "--really-quiet",
                    f"--length={seconds}", wav], check=True)
    end = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (end.ru_utime - start.ru_utime) + (end.ru_stime - start.ru_stime)


def main():
    args = sys.argv[1:]
    desktop = "native"
    if "--desktop" in args:
        i = args.index("--desktop")
        desktop = args[i + 1]
        del args[i:i + 2]
    seconds = int(args[0]) if args else 60
    for tool in ("Xvfb", "xdpyinfo", "sox", "mpv"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is missing")
    if not os.access(PLAYER, os.X_OK):
        sys.exit(f"no player at {PLAYER}: run scripts/test first")
    folder = tempfile.mkdtemp(prefix="tamboro-cost-")
    x = None
    try:
        wav = make_image(folder, seconds)
        x, display = start_x(folder)
        load = os.getloadavg()[0]
        playing, peak = run_player(folder, display, desktop, True, seconds)
        mpv = run_mpv(wav, seconds)
        idle_seconds = min(seconds, 30)
        idle, _ = run_player(folder, display, desktop, False, idle_seconds)
        print(f"desktop: {desktop}; {seconds} s of play; load average at the start {load:.2f} "
              f"on {os.cpu_count()} cores")
        print(f"player playing: {playing:.2f} CPU-s; mpv: {mpv:.2f} CPU-s; "
              f"ratio {playing / mpv if mpv else float('inf'):.2f}")
        print(f"player idle: {100 * idle / idle_seconds:.3f} % of a core over {idle_seconds} s")
        print(f"player peak resident size: {peak / 1024:.1f} MB")
    finally:
        if x:
            x.terminate()
            x.wait()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
