#!/usr/bin/python3
# Reads the window of a running program through the accessibility bus
# (AT-SPI), as a screen reader does: where a control is, what a label says,
# what a field holds, and what kind of object the window is.
#   Accessible.py center ROLE NAME     prints the screen centre "x y" of a control
#   Accessible.py beside LABEL         prints the centre of the text field in LABEL's row
#   Accessible.py wait TEXT SECONDS    waits until a control's name contains TEXT
#   Accessible.py gone TEXT SECONDS    waits until no control's name contains TEXT
#   Accessible.py text NAME            prints the text of the field named NAME, then
#                                      a line "caret OFFSET of LENGTH"
#   Accessible.py role NAME            prints the role of each object named NAME
#   Accessible.py disabled ROLE NAME SECONDS
#                                      waits until that control is disabled
import sys
import time

import dbus

USAGE = ('usage: Accessible.py center ROLE NAME | beside LABEL | wait TEXT SECONDS | gone TEXT SECONDS'
         ' | text NAME | role NAME | disabled ROLE NAME SECONDS')
ENABLED = 1 << 8  # ATSPI_STATE_ENABLED
REGISTRY = ('org.a11y.atspi.Registry', '/org/a11y/atspi/accessible/root')
ACCESSIBLE = 'org.a11y.atspi.Accessible'


def connect():
    """Opens the accessibility bus that the session bus names."""
    session = dbus.SessionBus()
    address = session.get_object('org.a11y.Bus', '/org/a11y/bus').GetAddress(dbus_interface='org.a11y.Bus')
    return dbus.bus.BusConnection(address)


def controls(bus, keep=False):
    """Lists every accessible object of every program as (role, name, extents),
    with the object itself last when keep is true."""
    found = []
    pending = [REGISTRY]
    while pending:
        name, path = pending.pop()
        try:
            node = bus.get_object(name, path, introspect=False)
            role = str(node.GetRoleName(dbus_interface=ACCESSIBLE))
            label = str(node.Get(ACCESSIBLE, 'Name', dbus_interface='org.freedesktop.DBus.Properties'))
            children = node.GetChildren(dbus_interface=ACCESSIBLE)
        except dbus.DBusException:
            continue  # gone while we looked
        extents = None
        if (name, path) != REGISTRY and role != 'application':
            try:
                extents = tuple(int(v) for v in node.GetExtents(dbus.UInt32(0),
                                                                 dbus_interface='org.a11y.atspi.Component'))
            except dbus.DBusException:
                pass
        found.append((role, label, extents, node) if keep else (role, label, extents))
        pending.extend((str(child[0]), str(child[1])) for child in children)
    return found


def centre(extents):
    """Gives the middle of x, y, width, height."""
    x, y, width, height = extents
    return x + width // 2, y + height // 2


def main(argv):
    bus = connect()
    if argv[1] == 'center':
        for role, label, extents in controls(bus):
            if role == argv[2] and label == argv[3] and extents:
                print(*centre(extents))
                return 0
        return 1
    if argv[1] == 'beside':
        everything = controls(bus)
        rows = [centre(e)[1] for role, label, e in everything if label == argv[2] and e]
        fields = [e for role, label, e in everything if role == 'text' and e]
        if not rows or not fields:
            return 1
        print(*centre(min(fields, key=lambda e: abs(centre(e)[1] - rows[0]))))
        return 0
    if argv[1] == 'text':
        for role, label, extents, node in controls(bus, keep=True):
            if role == 'text' and label == argv[2]:
                properties = 'org.freedesktop.DBus.Properties'
                text = str(node.GetText(0, -1, dbus_interface='org.a11y.atspi.Text'))
                caret = int(node.Get('org.a11y.atspi.Text', 'CaretOffset', dbus_interface=properties))
                print(text)
                print('caret', caret, 'of', len(text))
                return 0
        return 1
    if argv[1] == 'role':
        roles = [role for role, label, extents in controls(bus) if label == argv[2]]
        print(*roles, sep='\n')
        return 0 if roles else 1
    if argv[1] == 'disabled':
        deadline = time.monotonic() + float(argv[4])
        while time.monotonic() < deadline:
            try:
                for role, label, extents, node in controls(bus, keep=True):
                    if role == argv[2] and label == argv[3]:
                        state = node.GetState(dbus_interface=ACCESSIBLE)
                        if not (int(state[0]) | int(state[1]) << 32) & ENABLED:
                            return 0
            except dbus.DBusException:
                pass
            time.sleep(0.2)
        return 1
    if argv[1] == 'gone':
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            try:
                if not any(argv[2] in label for role, label, extents in controls(bus)):
                    return 0
            except dbus.DBusException:
                pass
            time.sleep(0.2)
        return 1
    if argv[1] == 'wait':
        deadline = time.monotonic() + float(argv[3])
        while time.monotonic() < deadline:
            try:
                for role, label, extents in controls(bus):
                    if argv[2] in label:
                        print(label)
                        return 0
            except dbus.DBusException:
                pass
            time.sleep(0.2)
        return 1
    print(USAGE, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
