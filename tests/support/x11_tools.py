#!/usr/bin/python3
"""Small X11 helpers for the window tests.

  x11_tools.py close WINDOW_ID        ask the window to close, as its close button does
  x11_tools.py same SHOT.png REF.png  exit 0 if both images have the same RGB pixels
"""
import subprocess
import sys


def close(window_id):
    from Xlib import X, display, protocol

    d = display.Display()
    window = d.create_resource_object("window", window_id)
    message = protocol.event.ClientMessage(
        window=window,
        client_type=d.intern_atom("WM_PROTOCOLS"),
        data=(32, [d.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]),
    )
    window.send_event(message, event_mask=X.NoEventMask)
    d.flush()
    d.close()


def rgb(path):
    result = subprocess.run(
        ["convert", path, "-depth", "8", "-format", "%w %h\n", "-write", "info:-", "rgb:-"],
        check=True,
        capture_output=True,
    )
    header, _, pixels = result.stdout.partition(b"\n")
    return header.decode(), pixels


def same(shot, reference):
    shot_size, shot_pixels = rgb(shot)
    reference_size, reference_pixels = rgb(reference)
    if shot_size != reference_size:
        print(f"size {shot_size} differs from {reference_size}")
        return 1
    if shot_pixels == reference_pixels:
        return 0
    differing = sum(
        1
        for i in range(0, len(shot_pixels), 3)
        if shot_pixels[i : i + 3] != reference_pixels[i : i + 3]
    )
    print(f"{differing} pixels differ")
    return 1


if __name__ == "__main__":
    if sys.argv[1] == "close":
        close(int(sys.argv[2], 0))
    elif sys.argv[1] == "same":
        sys.exit(same(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(f"unknown command {sys.argv[1]}")
