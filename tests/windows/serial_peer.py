#!/usr/bin/env python3
"""Plays the serial device for serial_port_test.exe under Wine.

A pseudo-terminal stands in for the device: the Wine prefix maps the Windows port to the link
`wine.sh port PORT` names (see wine.sh up), which is pointed at the terminal. The test program asks on its standard output and reads the answer on its
standard input, one line each:
  send HEX     the device sends the bytes                  -> ok
  receive N    what the device received, up to N bytes,    -> HEX
               waiting at most five seconds
  drain        what the device has received so far         -> HEX
  end          the test is over                            -> ok

  serial_peer.py PORT COMMAND...   (COMMAND runs the test program, PORT is its argument; the
                                    prefix is the one wine.sh uses)
"""
import os
import select
import subprocess
import sys
import time
import tty


def main():
    port, command = sys.argv[1], sys.argv[2:]
    wine_sh = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wine.sh")
    link = subprocess.run(["bash", wine_sh, "port", port], check=True, capture_output=True,
                          text=True).stdout.strip()
    master, slave = os.openpty()
    tty.setraw(slave)
    os.set_blocking(master, False)
    # Replaced in one step, so the port never leads nowhere while the link changes.
    os.symlink(os.ttyname(slave), link + ".new")
    os.replace(link + ".new", link)

    def drain():
        got = b""
        while master is not None:
            try:
                chunk = os.read(master, 65536)
            except (BlockingIOError, OSError):
                break
            if not chunk:
                break
            got += chunk
        return got

    def receive(count):
        got = b""
        end = time.monotonic() + 5
        while len(got) < count and time.monotonic() < end:
            ready, _, _ = select.select([master], [], [], max(0.0, end - time.monotonic()))
            if ready:
                got += drain()
        return got

    def send(data):
        done = 0
        while done < len(data):
            select.select([], [master], [], 5)
            try:
                done += os.write(master, data[done:])
            except BlockingIOError:
                continue
        return True

    child = subprocess.Popen(command + [port], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    try:
        for raw in child.stdout:
            line = raw.decode("ascii", "replace").strip()
            verb, _, arg = line.partition(" ")
            if verb == "send":
                answer = "ok" if send(bytes.fromhex(arg)) else "failed"
            elif verb == "receive":
                answer = receive(int(arg)).hex()
            elif verb == "drain":
                answer = drain().hex()
            elif verb == "end":
                answer = "ok"
            else:
                print(line, flush=True)
                continue
            child.stdin.write((answer + "\n").encode("ascii"))
            child.stdin.flush()
        return child.wait()
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
        os.symlink("/dev/null", link + ".new")
        os.replace(link + ".new", link)
        for fd in (slave, master):
            if fd is not None:
                os.close(fd)


if __name__ == "__main__":
    sys.exit(main())
