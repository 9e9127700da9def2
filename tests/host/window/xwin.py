"""X helpers for the window tests: find the program's window, close it the
way a window manager's close button does, and look at PNG pictures.

  xwin.py find TITLE_PREFIX SECONDS      print the id of a visible window
  xwin.py title WINDOW                   print its title
  xwin.py spot WINDOW COLUMN ROW [SCALE] window point over a text cell (1-based);
                                         SCALE: automatic (default), integer, fit
  xwin.py size WINDOW                    print WIDTH HEIGHT of the window
  xwin.py focus_away                     give the keyboard focus to a new window
  xwin.py close WINDOW                   send WM_DELETE_WINDOW
  xwin.py picture FILE                   print WIDTH HEIGHT LIT_PIXELS_RIGHT_OF_LABELS
  xwin.py differ FILE_A FILE_B           exit 0 when the two pictures differ
"""
import struct
import sys
import time
import zlib

from Xlib import X, Xatom, display, protocol


def windows_named(d, prefix):
    found = []
    pending = [d.screen().root]
    while pending:
        window = pending.pop()
        try:
            name = window.get_wm_name()
            attributes = window.get_attributes()
            children = window.query_tree().children
        except Exception:
            continue
        if isinstance(name, bytes):
            name = name.decode("utf-8", "replace")
        if name and name.startswith(prefix) and attributes.map_state == X.IsViewable:
            found.append(window)
        pending.extend(children)
    return found


def find(prefix, seconds):
    d = display.Display()
    deadline = time.monotonic() + float(seconds)
    while time.monotonic() < deadline:
        found = windows_named(d, prefix)
        if found:
            print(found[0].id)
            return 0
        time.sleep(0.1)
    print(f"no window titled {prefix!r} within {seconds} s", file=sys.stderr)
    return 1


def window_of(d, wid):
    return d.create_resource_object("window", int(wid))


def title(wid):
    d = display.Display()
    name = window_of(d, wid).get_wm_name()
    if isinstance(name, bytes):
        name = name.decode("utf-8", "replace")
    print(name or "")
    return 0


def plan_picture(native_w, native_h, area_w, area_h, scaling):
    """Where the window draws the picture: the host's plan_picture."""
    width, height = area_w, area_h
    if width * 3 > height * 4:
        width = height * 4 // 3
    else:
        height = width * 3 // 4
    fit = ((area_w - width) // 2, (area_h - height) // 2, width, height)
    copies = fit[3] // native_h
    fewest = max(1, (native_w * 3 + native_h * 4 - 1) // (native_h * 4))
    integer = scaling == "integer" or (scaling == "automatic" and copies >= 2)
    if not integer or copies < fewest:
        return fit
    height = native_h * copies
    width = min((height * 4 + 1) // 3, area_w)
    return ((area_w - width) // 2, (area_h - height) // 2, width, height)


def spot(wid, column, row, scaling="automatic"):
    """The centre of a text cell (640 x 350 text screen) in the window."""
    d = display.Display()
    g = window_of(d, wid).get_geometry()
    left, top, width, height = plan_picture(640, 350, g.width, g.height, scaling)
    x = left + (8 * (int(column) - 1) + 4) * width // 640
    y = top + (8 * (int(row) - 1) + 4) * height // 200
    print(x, y)
    return 0


def size(wid):
    d = display.Display()
    g = window_of(d, wid).get_geometry()
    print(g.width, g.height)
    return 0


def focus_away():
    """Maps a small window of our own and gives it the keyboard focus, as
    switching to another program does; keeps it for 3 seconds."""
    d = display.Display()
    screen = d.screen()
    other = screen.root.create_window(0, 0, 50, 50, 0, screen.root_depth)
    other.map()
    d.sync()
    time.sleep(0.2)
    other.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    time.sleep(3)
    return 0


def close(wid):
    d = display.Display()
    window = window_of(d, wid)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    return 0


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {2: 3, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace != 0:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA pictures are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                predictor = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def picture(path):
    """Counts the pixels that are not black to the right of the strip of
    labels and angles (text columns 0 to 9), where only the model is drawn."""
    width, height, channels, rows = read_png(path)
    lit = 0
    for row in rows:
        for x in range(80, width):
            if any(row[x * channels:x * channels + 3]):
                lit += 1
    print(width, height, lit)
    return 0


def differ(path_a, path_b):
    return 0 if read_png(path_a) != read_png(path_b) else 1


def main(argv):
    commands = {"find": find, "title": title, "spot": spot, "size": size, "focus_away": focus_away, "close": close,
                "picture": picture, "differ": differ}
    if len(argv) < 2 or argv[1] not in commands:
        print(__doc__, file=sys.stderr)
        return 2
    return commands[argv[1]](*argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
